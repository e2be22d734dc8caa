#pragma once
#include <QString>

#include <stdexcept>

namespace orv::clinical {

// A value refused by a component definition, with the message in both
// languages. what() reads "ClinicalValidationError(<id>): <English>".
class ClinicalValidationError : public std::runtime_error {
public:
    ClinicalValidationError(QString messageAr, QString messageEn, QString componentId);

    const QString& messageAr() const { return messageAr_; }
    const QString& messageEn() const { return messageEn_; }
    const QString& componentId() const { return componentId_; }
    QString toString() const { return QString::fromUtf8(what()); }

private:
    QString messageAr_;
    QString messageEn_;
    QString componentId_;
};

} // namespace orv::clinical
