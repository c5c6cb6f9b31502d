/*
 * Drives a COM application through IDispatch on behalf of AutomationObject. AxServer::create()
 * lets QAxObject create the application, asks it for IDispatch and wraps that in a DispatchObject.
 * An invoke() there looks the member up by name, converts the arguments with toVariant(), makes
 * the call and converts the answer with fromVariant(), or wraps it in a further DispatchObject
 * when it is an object. Those objects share the one QAxObject, which therefore lives until the
 * last of them is gone.
 */
#include "station/export/AxServer.h"

// clang-format off
#include <windows.h>  // before the COM headers, which need its types
#include <objbase.h>
#include <oleauto.h>
// clang-format on

#include <QAxObject>
#include <memory>
#include <string>
#include <vector>

namespace {

QString hresultText(HRESULT hr)
{
    // A failed HRESULT is negative as a signed number; the unsigned cast gives the usual eight
    // digits, such as 0x80020006.
    return QStringLiteral("0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0'));
}

// The VARIANTs of one call, and the integers that by-reference arguments point to.
struct CallArgs
{
    // Both vectors get their full size here and must not grow later: a by-reference VARIANT points
    // into refs until the call returns.
    explicit CallArgs(qsizetype n) : variants(size_t(n)), refs(size_t(n))
    {
        // All slots are made empty up front, so the destructor can clear them even if toVariant()
        // throws halfway through the arguments.
        for (VARIANT& v : variants)
            VariantInit(&v);
    }
    ~CallArgs()
    {
        // Frees the strings toVariant() allocated. A by-reference integer is not freed, as its
        // storage belongs to refs.
        for (VARIANT& v : variants)
            VariantClear(&v);
    }
    // A copy would free the same strings twice, and its by-reference slots would point into the
    // other object's refs.
    CallArgs(const CallArgs&) = delete;
    CallArgs& operator=(const CallArgs&) = delete;

    std::vector<VARIANT> variants;
    std::vector<LONG> refs;
};

// `out` must be an empty slot, since its old content is not released, and refSlot must outlive the
// call because `out` may point to it.
void toVariant(const QVariant& q, VARIANT& out, LONG& refSlot)
{
    if (q.metaType() == QMetaType::fromType<Int32Ref>()) {
        refSlot = q.value<Int32Ref>().value;
        out.vt = VT_BYREF | VT_I4;
        out.plVal = &refSlot;
        return;
    }
    switch (q.metaType().id()) {
    case QMetaType::UnknownType:
        out.vt = VT_EMPTY;
        return;
    case QMetaType::Bool:
        out.vt = VT_BOOL;
        // VARIANT_TRUE is -1, not 1, so a plain bool must not be stored directly.
        out.boolVal = q.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        return;
    case QMetaType::SChar:
        out.vt = VT_I1;
        out.cVal = CHAR(q.value<qint8>());
        return;
    // A short is widened, so both types travel as a 32-bit integer.
    case QMetaType::Short:
    case QMetaType::Int:
        out.vt = VT_I4;
        out.lVal = LONG(q.toInt());
        return;
    case QMetaType::Double:
        out.vt = VT_R8;
        out.dblVal = q.toDouble();
        return;
    case QMetaType::QString: {
        const QString s = q.toString();
        out.vt = VT_BSTR;
        // The length is passed along, so a zero character inside the text does not cut it short.
        // The copy belongs to `out`.
        out.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s.utf16()), UINT(s.size()));
        return;
    }
    default:
        // Unsigned and 64-bit integers also end here, although automationInteger() reads them.
        throw AutomationError(
            QStringLiteral("Тип %1 не передаётся в Excel").arg(QLatin1String(q.metaType().name())));
    }
}

// Copies the content out and leaves `v` for the caller to clear.
QVariant fromVariant(VARIANT& v)
{
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return {};
    case VT_BOOL:
        return v.boolVal != VARIANT_FALSE;
    case VT_BSTR:
        return QString::fromWCharArray(v.bstrVal, int(SysStringLen(v.bstrVal)));
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_UI1:
    // Wider and unsigned 32-bit integers are left to the default branch: 4294967295 does not fit
    // qint32 but is exact as a double.
    case VT_UI2: {
        VARIANT i;
        VariantInit(&i);
        if (FAILED(VariantChangeType(&i, &v, 0, VT_I4)))
            return {};
        return qint32(i.lVal);
    }
    default: {
        VARIANT d;
        VariantInit(&d);
        // Dates and currency amounts come back as plain numbers; what has no numeric form, such as
        // an array, gives a null QVariant.
        if (FAILED(VariantChangeType(&d, &v, 0, VT_R8)))
            return {};
        return d.dblVal;
    }
    }
}

WORD dispatchFlags(DispatchKind kind)
{
    switch (kind) {
    case DispatchKind::Get:
        return DISPATCH_PROPERTYGET;
    case DispatchKind::Put:
        return DISPATCH_PROPERTYPUT;
    case DispatchKind::Method:
        return DISPATCH_METHOD;
    case DispatchKind::MethodOrGet:
        return DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    }
    return DISPATCH_METHOD;
}

class DispatchObject : public AutomationObject
{
public:
    // Takes over one reference of `dispatch`. `control` keeps ActiveQt's COM set-up alive as long as any
    // object of the application is.
    DispatchObject(IDispatch* dispatch, std::shared_ptr<QAxObject> control)
        : m_dispatch(dispatch), m_control(std::move(control))
    {}
    // The destructor body runs before the members are destroyed, so the interface is released
    // while m_control still exists.
    ~DispatchObject() override { m_dispatch->Release(); }

    AutomationResult invoke(DispatchKind kind, const QString& member, const QVariantList& args,
                            const QVariant& value) override
    {
        // GetIDsOfNames() takes non-const strings, hence the local copy.
        std::wstring name = member.toStdWString();
        LPOLESTR names[] = {name.data()};
        DISPID id = 0;
        HRESULT hr = m_dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr))
            throw AutomationError(
                QStringLiteral("Excel: неизвестное имя \"%1\" (%2)").arg(member, hresultText(hr)));

        // Last-to-first, with the put value in front as the named property-put argument.
        const bool put = kind == DispatchKind::Put;
        // Putting value V with index arguments {2, 3} takes three slots, filled as V, 3, 2.
        // Without a put, the same arguments take two: 3, 2.
        CallArgs a(args.size() + (put ? 1 : 0));
        size_t slot = 0;
        if (put) {
            toVariant(value, a.variants[slot], a.refs[slot]);
            ++slot;
        }
        for (qsizetype i = args.size() - 1; i >= 0; --i, ++slot)
            toVariant(args[i], a.variants[slot], a.refs[slot]);
        // IDispatch expects the new value of a property put to be a named argument with this id;
        // the index arguments stay unnamed.
        DISPID putId = DISPID_PROPERTYPUT;
        DISPPARAMS params{a.variants.empty() ? nullptr : a.variants.data(), put ? &putId : nullptr,
                          UINT(a.variants.size()), put ? 1u : 0u};

        VARIANT result;
        VariantInit(&result);
        EXCEPINFO info{};
        UINT argError = 0;
        // A put has no result, so no place for one is passed.
        hr = m_dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, dispatchFlags(kind), &params,
                                put ? nullptr : &result, &info, &argError);
        if (FAILED(hr)) {
            QString text = hresultText(hr);
            if (hr == DISP_E_EXCEPTION) {
                // The server may postpone filling in the details; this callback must run before
                // the description is read.
                if (info.pfnDeferredFillIn)
                    info.pfnDeferredFillIn(&info);
                if (info.bstrDescription)
                    text = QString::fromWCharArray(info.bstrDescription,
                                                   int(SysStringLen(info.bstrDescription)));
            }
            // The caller owns these strings. After other failures they are still null from the
            // zeroed `info`, which SysFreeString() accepts.
            SysFreeString(info.bstrSource);
            SysFreeString(info.bstrDescription);
            SysFreeString(info.bstrHelpFile);
            throw AutomationError(QStringLiteral("Excel: \"%1\": %2").arg(member, text));
        }
        if (result.vt == VT_DISPATCH && result.pdispVal) {
            IDispatch* d = result.pdispVal; // the result's reference becomes the object's
            result.vt = VT_EMPTY;
            return {QVariant(), std::make_unique<DispatchObject>(d, m_control)};
        }
        // The text is copied before VariantClear() frees the string it came from.
        QVariant out = fromVariant(result);
        VariantClear(&result);
        return {out, nullptr};
    }

private:
    IDispatch* m_dispatch;
    std::shared_ptr<QAxObject> m_control;
};

} // namespace

bool AxServer::isRegistered(const QString& progId) const
{
    CLSID clsid;
    // Only looks the identifier up; the application is not started.
    return SUCCEEDED(CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(progId.utf16()), &clsid));
}

std::unique_ptr<AutomationObject> AxServer::create(const QString& progId)
{
    auto control = std::make_shared<QAxObject>();
    if (!control->setControl(progId))
        throw AutomationError(QStringLiteral("Объект \"%1\" не создан").arg(progId));
    IDispatch* dispatch = nullptr;
    // queryInterface() adds a reference, which the DispatchObject below takes over and releases.
    const long hr = control->queryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    if (FAILED(hr) || !dispatch)
        throw AutomationError(QStringLiteral("Объект \"%1\" не отвечает на вызовы по имени (%2)")
                                  .arg(progId, hresultText(HRESULT(hr))));
    return std::make_unique<DispatchObject>(dispatch, std::move(control));
}
