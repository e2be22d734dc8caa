#pragma once
#include "core/network/http_interceptor.h"

#include <memory>

namespace orv {

class Clock;

// The request number as log lines show it: four lower-case hex digits.
QString formatRequestNumber(quint16 number);

// Writes every answer and error of a client to the "HTTP" log, and in
// verbose mode every request, with headers and bodies redacted.
std::shared_ptr<HttpInterceptor> makeLoggingInterceptor(const Clock& clock);

} // namespace orv
