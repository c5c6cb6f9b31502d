#pragma once

#include "common/Errors.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

// Late-bound automation: an object whose members are looked up by name when they are used, the way a
// spreadsheet application is driven through its dispatch interface. Arguments and results are
// QVariants; a result may also be a further automation object.

// A failed late-bound call: an unknown member, a refused value, an application that went away.
class AutomationError : public ZetraError
{
public:
    using ZetraError::ZetraError;
};

// How a member is invoked.
enum class DispatchKind {
    Get,        // property get with index arguments
    Put,        // property put: the value goes to the property the index arguments select
    Method,     // method call without arguments
    MethodOrGet // method call or property get at once, so that a property can be read the same way
};

// A 32-bit integer handed over by reference rather than by value. Some automation servers care, and
// the calls say which arguments travel this way.
struct Int32Ref
{
    qint32 value = 0;
    friend bool operator==(const Int32Ref&, const Int32Ref&) = default;
};
Q_DECLARE_METATYPE(Int32Ref)

// The integer an argument carries, by value or by reference, of any integer width. False for other
// types.
bool automationInteger(const QVariant& argument, qint64& value);

class AutomationObject;

// What a get or a call gives back: a plain value, or an object (then `value` is null).
struct AutomationResult
{
    QVariant value;
    std::unique_ptr<AutomationObject> object;
};

class AutomationObject
{
public:
    virtual ~AutomationObject() = default;

    // The one entry point a backend implements. `value` is used by Put only. Throws AutomationError.
    virtual AutomationResult invoke(DispatchKind kind, const QString& member, const QVariantList& args,
                                    const QVariant& value) = 0;

    // Convenience forms of invoke().
    QVariant get(const QString& member, const QVariantList& index = {});
    // Throws AutomationError when the member gives back no object.
    std::unique_ptr<AutomationObject> getObject(const QString& member, const QVariantList& index = {});
    void put(const QString& member, const QVariant& value);
    void put(const QString& member, const QVariantList& index, const QVariant& value);
    // A method call whose result is not used.
    void call(const QString& member);
    // A method call or property get whose result is kept as an object.
    std::unique_ptr<AutomationObject> callObject(const QString& member);
};

// Creates application objects by programmatic identifier ("Excel.Application").
class AutomationServer
{
public:
    virtual ~AutomationServer() = default;

    // Whether the identifier names an application this server can create.
    virtual bool isRegistered(const QString& progId) const = 0;
    // A fresh application object. Throws AutomationError.
    virtual std::unique_ptr<AutomationObject> create(const QString& progId) = 0;
    // The event handler that drove the server has finished. A server that stands in for an
    // interactive application (a file handed to another program) shows what was built now; one that
    // drives the application live has already shown it. May throw (the file cannot be written).
    virtual void handlerFinished() {}
};
