/*
 * Builds the refusal error in both languages.
 */
#include "clinical_data/components/clinical_validation_error.h"

namespace orv::clinical {

// The base is initialised before the members, so what() is composed from messageEn and componentId
// before they are moved from.
ClinicalValidationError::ClinicalValidationError(QString messageAr, QString messageEn, QString componentId)
    : std::runtime_error(
          QString(QStringLiteral("ClinicalValidationError(") + componentId + QStringLiteral("): ") + messageEn)
              .toStdString()),
      messageAr_(std::move(messageAr)),
      messageEn_(std::move(messageEn)),
      componentId_(std::move(componentId))
{
}

} // namespace orv::clinical
