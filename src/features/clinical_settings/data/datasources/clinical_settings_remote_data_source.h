/*
 * Defines how the app reads and changes a clinic's settings: coroutines that yield either the
 * parsed settings or an HttpError. Code that needs the settings can depend on the abstract class,
 * while the implementation beneath it works through an HttpClient. A change yields the same type
 * as a fetch, so a caller can replace what it holds with the answer instead of asking again.
 */
#pragma once
#include "features/clinical_settings/domain/entities/clinical_settings.h"

#include "core/network/http_types.h"

#include <QCoroTask>

#include <expected>

namespace orv {

class HttpClient;

using ClinicalSettingsAnswer = std::expected<ClinicalSettings, HttpError>;

// The five requests of a clinic's settings document; every answer is the
// whole document. A transport error comes back as the error; a malformed
// answer throws JsonFormatError. Role lists are wire texts already.
class ClinicalSettingsRemoteDataSource {
public:
    virtual ~ClinicalSettingsRemoteDataSource() = default;
    virtual QCoro::Task<ClinicalSettingsAnswer> getSettings(qint64 clinicId) = 0;
    // Lists and texts are taken by value here and below: a coroutine keeps its parameters in its
    // frame, whereas a reference could dangle once the call is suspended.
    virtual QCoro::Task<ClinicalSettingsAnswer> setCollectedProperties(qint64 clinicId, QStringList propertyKeys) = 0;
    virtual QCoro::Task<ClinicalSettingsAnswer> resetCollectedProperties(qint64 clinicId) = 0;
    virtual QCoro::Task<ClinicalSettingsAnswer> setStageWriteRoles(qint64 clinicId, QString stage, QStringList roles) = 0;
    virtual QCoro::Task<ClinicalSettingsAnswer> setCollectionReadRoles(qint64 clinicId, QString collection,
                                                                       QStringList roles) = 0;
};

class ClinicalSettingsRemoteDataSourceImpl final : public ClinicalSettingsRemoteDataSource {
public:
    explicit ClinicalSettingsRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}

    QCoro::Task<ClinicalSettingsAnswer> getSettings(qint64 clinicId) override;
    QCoro::Task<ClinicalSettingsAnswer> setCollectedProperties(qint64 clinicId, QStringList propertyKeys) override;
    QCoro::Task<ClinicalSettingsAnswer> resetCollectedProperties(qint64 clinicId) override;
    QCoro::Task<ClinicalSettingsAnswer> setStageWriteRoles(qint64 clinicId, QString stage, QStringList roles) override;
    QCoro::Task<ClinicalSettingsAnswer> setCollectionReadRoles(qint64 clinicId, QString collection,
                                                               QStringList roles) override;

private:
    // Not owned; it must outlive this object. The constructor takes a reference, so there is no
    // null check before use.
    HttpClient* http_;
};

} // namespace orv
