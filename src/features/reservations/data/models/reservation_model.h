#pragma once
#include "core/json/json_view.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orv {

// One booking object of the service, read strictly: a required key that is
// missing, null or mistyped throws JsonFormatError; a "created_at" that does
// not parse throws DateTimeFormatError.
struct ReservationModel {
    qint64 id = 0;
    qint64 clinic = 0;
    qint64 doctor = 0;
    QString date;
    qint64 bookingOrder = 0;
    qint64 callOrder = 0;
    QString fullName;
    QString phone;
    QString age;
    QString gender;
    QString notes;
    QString state;
    std::optional<QString> bookingSource;
    std::optional<qint64> patient;
    qint64 createdBy = 0;
    QDateTime createdAt;

    static ReservationModel fromJson(const JsonView& json);
    static ReservationModel fromJson(const Json& json) { return fromJson(JsonView(json)); }
};

} // namespace orv
