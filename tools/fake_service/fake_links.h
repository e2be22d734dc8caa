#pragma once

namespace orv::fake {

class FakeClinical;
class FakePatients;
class FakeQueue;

// What one part of the service does when another changes, as the service's
// own parts meet: a patient created has a clinical record at once; a
// recorded complaint or date of birth reaches the patient file; calling a
// patient in opens their visit, and closing the visit of a patient with the
// doctor completes their queue entry.
void linkServiceParts(FakePatients& patients, FakeClinical& clinical, FakeQueue& queue);

} // namespace orv::fake
