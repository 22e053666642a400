#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the program: a failure the user must see, carrying the Polish
// message that the top-level handler shows in the error message box.
class ELernadoError : public std::runtime_error {
public:
    explicit ELernadoError(const QString& AMessage)
        : std::runtime_error(AMessage.toStdString()), FMessage(AMessage)
    {
    }
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};
