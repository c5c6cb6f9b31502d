/*
 * Holds the parts of late-bound automation that do not depend on a backend. The get, put and call
 * forms all reduce to one invoke() with a dispatch kind, and differ in what they keep of its
 * AutomationResult: the plain value, the object or nothing. automationInteger() stands apart from
 * them and reads an integer out of an argument whatever its width.
 */
#include "station/export/Automation.h"

#include <limits>

bool automationInteger(const QVariant& argument, qint64& value)
{
    // Int32Ref is a custom type without a built-in id, so the switch below could not name it.
    if (argument.metaType() == QMetaType::fromType<Int32Ref>()) {
        value = argument.value<Int32Ref>().value;
        return true;
    }
    switch (argument.metaType().id()) {
    // The types are listed because QVariant converts more than integers: the string "12" or a
    // double would also pass toLongLong().
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        bool ok = false;
        value = argument.toLongLong(&ok);
        return ok;
    }
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qulonglong u = argument.toULongLong(&ok);
        // 9223372036854775808 is one above the qint64 maximum and would turn negative in the cast,
        // so it is refused and `value` stays untouched.
        if (!ok || u > qulonglong(std::numeric_limits<qint64>::max()))
            return false;
        value = qint64(u);
        return true;
    }
    default:
        return false;
    }
}

QVariant AutomationObject::get(const QString& member, const QVariantList& index)
{
    return invoke(DispatchKind::Get, member, index, {}).value;
}

std::unique_ptr<AutomationObject> AutomationObject::getObject(const QString& member,
                                                              const QVariantList& index)
{
    AutomationResult r = invoke(DispatchKind::Get, member, index, {});
    // A plain value counts as a failure too; it is dropped with `r`.
    if (!r.object)
        throw AutomationError(QStringLiteral("Свойство \"%1\" не вернуло объект").arg(member));
    // The pointer is a member of `r`, not a local itself, so returning it needs the explicit move.
    return std::move(r.object);
}

void AutomationObject::put(const QString& member, const QVariant& value)
{
    invoke(DispatchKind::Put, member, {}, value);
}

void AutomationObject::put(const QString& member, const QVariantList& index, const QVariant& value)
{
    invoke(DispatchKind::Put, member, index, value);
}

void AutomationObject::call(const QString& member)
{
    invoke(DispatchKind::Method, member, {}, {});
}

std::unique_ptr<AutomationObject> AutomationObject::callObject(const QString& member)
{
    AutomationResult r = invoke(DispatchKind::MethodOrGet, member, {}, {});
    if (!r.object)
        throw AutomationError(QStringLiteral("Вызов \"%1\" не вернул объект").arg(member));
    return std::move(r.object);
}
