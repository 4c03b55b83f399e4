#pragma once
// The platform's exception classes: a base class with message and help
// context, the silent abort, and the classes that scripts can see by name
// (the class name of a caught error is readable from scripts).

#include "platform/rtl/object.h"

#include <QByteArray>
#include <QString>
#include <exception>

namespace kv {

class Exception : public TObject, public std::exception {
    KV_OBJECT(Exception, TObject)
public:
    Exception() = default;
    explicit Exception(const QString& message, int helpContext = 0)
        : FMessage(message), FHelpContext(helpContext) {}
    Exception(const Exception& other)
        : TObject(other), std::exception(other), FMessage(other.FMessage), FHelpContext(other.FHelpContext) {}
    Exception& operator=(const Exception&) = default;

    const QString& Message() const { return FMessage; }
    void SetMessage(const QString& message) {
        FMessage = message;
        FWhat.clear();
    }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }

    const char* what() const noexcept override;

    // Throws a copy of this exception with its dynamic type. Used where an
    // exception caught by reference to a base has to travel on unchanged.
    [[noreturn]] virtual void Raise() const { throw *this; }
    virtual Exception* Clone() const { return new Exception(*this); }

private:
    QString FMessage;
    int FHelpContext = 0;
    mutable QByteArray FWhat;
};

// Declares an exception class with a default message.
#define KV_EXCEPTION_CLASS(Name, Parent, DefaultMessage)                                                  \
    class Name : public Parent {                                                                          \
        KV_OBJECT(Name, Parent)                                                                           \
    public:                                                                                               \
        Name() : Parent(QStringLiteral(DefaultMessage)) {}                                                \
        explicit Name(const QString& message, int helpContext = 0) : Parent(message, helpContext) {}      \
        [[noreturn]] void Raise() const override { throw *this; }                                         \
        ::kv::Exception* Clone() const override { return new Name(*this); }                               \
    };

// The silent abort: top-level handlers do not report it.
KV_EXCEPTION_CLASS(EAbort, Exception, "Operation aborted")
KV_EXCEPTION_CLASS(EOutOfMemory, Exception, "Out of memory")
KV_EXCEPTION_CLASS(EConvertError, Exception, "Conversion error")
KV_EXCEPTION_CLASS(EInvalidCast, Exception, "Invalid class typecast")
KV_EXCEPTION_CLASS(EInvalidPointer, Exception, "Invalid pointer operation")
KV_EXCEPTION_CLASS(EInvalidOperation, Exception, "Invalid operation")
KV_EXCEPTION_CLASS(EArgumentException, Exception, "Invalid argument")
KV_EXCEPTION_CLASS(EArgumentOutOfRangeException, EArgumentException, "Argument out of range")
KV_EXCEPTION_CLASS(ENotSupportedException, Exception, "Operation not supported")
KV_EXCEPTION_CLASS(ENotImplemented, Exception, "Feature not implemented")
// Input and output errors carry the operating system's or the run-time
// library's error code.
class EInOutError : public Exception {
    KV_OBJECT(EInOutError, Exception)
public:
    EInOutError() : Exception(QStringLiteral("I/O error")) {}
    explicit EInOutError(const QString& message, int helpContext = 0) : Exception(message, helpContext) {}
    [[noreturn]] void Raise() const override { throw *this; }
    ::kv::Exception* Clone() const override { return new EInOutError(*this); }

    int ErrorCode = 0;
};
KV_EXCEPTION_CLASS(EOSError, Exception, "System error")

// Processor and arithmetic errors.
KV_EXCEPTION_CLASS(EExternal, Exception, "External exception")
KV_EXCEPTION_CLASS(EAccessViolation, EExternal, "Access violation")
KV_EXCEPTION_CLASS(EIntError, EExternal, "Integer error")
KV_EXCEPTION_CLASS(EDivByZero, EIntError, "Division by zero")
KV_EXCEPTION_CLASS(ERangeError, EIntError, "Range check error")
KV_EXCEPTION_CLASS(EIntOverflow, EIntError, "Integer overflow")
KV_EXCEPTION_CLASS(EMathError, EExternal, "Floating point error")
KV_EXCEPTION_CLASS(EInvalidOp, EMathError, "Invalid floating point operation")
KV_EXCEPTION_CLASS(EZeroDivide, EMathError, "Floating point division by zero")
KV_EXCEPTION_CLASS(EOverflow, EMathError, "Floating point overflow")
KV_EXCEPTION_CLASS(EUnderflow, EMathError, "Floating point underflow")
// Invalid arguments to mathematical and financial functions.
KV_EXCEPTION_CLASS(EInvalidArgument, EMathError, "Invalid argument")

// Variant errors.
KV_EXCEPTION_CLASS(EVariantError, Exception, "Invalid variant operation")
KV_EXCEPTION_CLASS(EVariantTypeCastError, EVariantError, "Invalid variant type conversion")
KV_EXCEPTION_CLASS(EVariantOverflowError, EVariantError, "Variant overflow")
KV_EXCEPTION_CLASS(EVariantInvalidOpError, EVariantError, "Invalid variant operation")
KV_EXCEPTION_CLASS(EVariantBadIndexError, EVariantError, "Variant or safe array index out of bounds")
KV_EXCEPTION_CLASS(EVariantBadVarTypeError, EVariantError, "Invalid variant type")
KV_EXCEPTION_CLASS(EVariantInvalidArgError, EVariantError, "Invalid argument")
KV_EXCEPTION_CLASS(EVariantArrayCreateError, EVariantError, "Error creating variant or safe array")
KV_EXCEPTION_CLASS(EVariantNotAnArrayError, EVariantError, "Variant is not an array")

// Lists, streams and components.
KV_EXCEPTION_CLASS(EListError, Exception, "List index out of bounds")
KV_EXCEPTION_CLASS(EStringListError, EListError, "String list error")
KV_EXCEPTION_CLASS(EStreamError, Exception, "Stream error")
KV_EXCEPTION_CLASS(EFileStreamError, EStreamError, "File stream error")
KV_EXCEPTION_CLASS(EFCreateError, EFileStreamError, "Cannot create file")
KV_EXCEPTION_CLASS(EFOpenError, EFileStreamError, "Cannot open file")
KV_EXCEPTION_CLASS(EFilerError, EStreamError, "Filer error")
KV_EXCEPTION_CLASS(EReadError, EFilerError, "Stream read error")
KV_EXCEPTION_CLASS(EWriteError, EFilerError, "Stream write error")
KV_EXCEPTION_CLASS(EClassNotFound, EFilerError, "Class not found")
KV_EXCEPTION_CLASS(EComponentError, Exception, "Component error")
KV_EXCEPTION_CLASS(EPropertyError, Exception, "Property error")

// A call of an operation that a class declares and does not implement.
KV_EXCEPTION_CLASS(EAbstractError, Exception, "Abstract Error")
KV_EXCEPTION_CLASS(EAssertionFailed, Exception, "Assertion failure")

// Raises an exception of class E with a message built by Format-style
// substitution in the caller (the message is passed ready).
template <class E> [[noreturn]] void Raise(const QString& message) { throw E(message); }

} // namespace kv
