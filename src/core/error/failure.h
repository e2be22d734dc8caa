/*
 * Defines the error value that results carry: a kind for the broad category and a code for the
 * exact reason. The static factories fix the pairs the client makes itself, while the mapping of
 * HTTP answers fills both fields directly.
 */
#pragma once
#include <QString>

namespace orv {

// The error value of every repository result. Callers compare by kind and code.
enum class FailureKind {
    Network,
    Validation,
    Unauthorized,
    Forbidden,
    Server,
    Unexpected,
    InvalidResponse,
    Cache,
    LogoutPartial,
};

struct Failure {
    FailureKind kind = FailureKind::Unexpected;
    QString code;

    // Class name of the kind as log lines spell it, e.g. "ValidationFailure".
    QString kindName() const;

    static Failure network() { return {FailureKind::Network, QStringLiteral("network_error")}; }
    static Failure unexpected() { return {FailureKind::Unexpected, QStringLiteral("unexpected")}; }
    static Failure noClinicSelected() { return {FailureKind::Unexpected, QStringLiteral("NO_CLINIC_SELECTED")}; }
    static Failure invalidResponse() { return {FailureKind::InvalidResponse, QStringLiteral("invalid_response")}; }
    // Shares its code with noClinicSelected() but not its kind, so the two compare unequal
    // although both resolve to the same message.
    static Failure cacheNoClinicSelected() { return {FailureKind::Cache, QStringLiteral("NO_CLINIC_SELECTED")}; }
    static Failure noToken() { return {FailureKind::Unauthorized, QStringLiteral("NO_TOKEN")}; }
    static Failure wsForbidden() { return {FailureKind::Forbidden, QStringLiteral("WS_FORBIDDEN")}; }
    static Failure patientAlreadyInQueue() { return {FailureKind::Validation, QStringLiteral("PATIENT_ALREADY_IN_QUEUE")}; }
    static Failure logoutPartial() { return {FailureKind::LogoutPartial, QStringLiteral("logout_partial")}; }

    // Both fields must match, and the code is compared case-sensitively.
    friend bool operator==(const Failure&, const Failure&) = default;
};

} // namespace orv
