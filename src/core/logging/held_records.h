#pragma once

namespace orv {

// From holdLogRecords() on, the log hub keeps every record, in order, instead
// of passing it to its stream, until releaseHeldLogRecords() passes them on:
// what is logged before the session log has opened is written once it has,
// after its header. Records may be held from any thread.
void holdLogRecords();
void releaseHeldLogRecords();

} // namespace orv
