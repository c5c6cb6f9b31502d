#include "tests/support/RecordingServer.h"

#include "station/export/ExcelModule.h"

#include <QLocale>

namespace {

QString kindName(DispatchKind kind)
{
    switch (kind) {
    case DispatchKind::Get:
        return QStringLiteral("get");
    case DispatchKind::Put:
        return QStringLiteral("put");
    case DispatchKind::Method:
        return QStringLiteral("call");
    case DispatchKind::MethodOrGet:
        return QStringLiteral("call+get");
    }
    return QStringLiteral("?");
}

QString typedText(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Int32Ref>())
        return QStringLiteral("i32&:%1").arg(v.value<Int32Ref>().value);
    switch (v.metaType().id()) {
    case QMetaType::SChar:
        return QStringLiteral("i8:%1").arg(v.value<qint8>());
    case QMetaType::Short:
        return QStringLiteral("i16:%1").arg(v.value<qint16>());
    case QMetaType::Int:
        return QStringLiteral("i32:%1").arg(v.toInt());
    case QMetaType::LongLong:
        return QStringLiteral("i64:%1").arg(v.toLongLong());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("bool:true") : QStringLiteral("bool:false");
    case QMetaType::Double:
        // The shortest text that reads back as the same double, so equal texts mean equal numbers.
        return QStringLiteral("f64:") + QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QString:
        return QStringLiteral("str:\"%1\"").arg(v.toString());
    case QMetaType::UnknownType:
        return QStringLiteral("empty");
    default:
        return QStringLiteral("%1:%2").arg(QString::fromLatin1(v.metaType().name()), v.toString());
    }
}

// An argument as part of an object's path: the value without its type.
QString plainText(const QVariant& v)
{
    qint64 i = 0;
    if (automationInteger(v, i))
        return QString::number(i);
    return v.toString();
}

} // namespace

QString RecordedCall::toString() const
{
    QStringList a;
    for (const QVariant& v : args)
        a << typedText(v);
    QString line =
        QStringLiteral("%1 %2 %3(%4)").arg(object, kindName(kind), member, a.join(QStringLiteral(", ")));
    if (kind == DispatchKind::Put)
        line += QStringLiteral(" = ") + typedText(value);
    return line;
}

struct RecordingServer::Journal
{
    QList<RecordedCall> calls;
    int created = 0;
    int alive = 0;
    std::function<bool(const RecordedCall&)> failWhen;
};

class RecordingServer::Object : public AutomationObject
{
public:
    Object(std::shared_ptr<Journal> journal, QString path)
        : m_journal(std::move(journal)), m_path(std::move(path))
    {
        ++m_journal->alive;
    }
    ~Object() override { --m_journal->alive; }

    AutomationResult invoke(DispatchKind kind, const QString& member, const QVariantList& args,
                            const QVariant& value) override
    {
        RecordedCall call{m_path, kind, member, args, kind == DispatchKind::Put ? value : QVariant()};
        m_journal->calls.append(call);
        if (m_journal->failWhen && m_journal->failWhen(call))
            throw AutomationError(QStringLiteral("Сбой вызова: %1").arg(call.toString()));
        if (kind == DispatchKind::Put)
            return {};
        QStringList index;
        for (const QVariant& v : args)
            index << plainText(v);
        QString path = m_path + u'.' + member;
        if (!index.isEmpty())
            path += u'(' + index.join(QStringLiteral(", ")) + u')';
        return {QVariant(), std::make_unique<Object>(m_journal, path)};
    }

private:
    std::shared_ptr<Journal> m_journal;
    QString m_path;
};

RecordingServer::RecordingServer() : m_journal(std::make_shared<Journal>()) {}

RecordingServer::~RecordingServer() = default;

bool RecordingServer::isRegistered(const QString& progId) const
{
    return registered && progId.compare(QString::fromUtf16(ExcelProgId), Qt::CaseInsensitive) == 0;
}

std::unique_ptr<AutomationObject> RecordingServer::create(const QString& progId)
{
    if (failCreate || !isRegistered(progId))
        throw AutomationError(QStringLiteral("Класс \"%1\" не создан").arg(progId));
    ++m_journal->created;
    return std::make_unique<Object>(m_journal, QStringLiteral("App%1").arg(m_journal->created));
}

void RecordingServer::setFailWhen(std::function<bool(const RecordedCall&)> fail)
{
    m_journal->failWhen = std::move(fail);
}

void RecordingServer::handlerFinished()
{
    ++m_finished;
}

QList<RecordedCall> RecordingServer::calls() const
{
    return m_journal->calls;
}

QStringList RecordingServer::callLines() const
{
    QStringList out;
    for (const RecordedCall& c : m_journal->calls)
        out << c.toString();
    return out;
}

int RecordingServer::created() const
{
    return m_journal->created;
}

int RecordingServer::alive() const
{
    return m_journal->alive;
}
