#pragma once
#include "fake_session.h"

namespace orv::fake {

// Phones of the demo users, in international form.
inline constexpr const char* kDemoOneClinicPhone = "+9647701234567";
inline constexpr const char* kDemoThreeClinicsPhone = "+9647709876543";
inline constexpr const char* kDemoInactivePhone = "+9647705550000";

// A doctor with one clinic, an account with three clinics and an inactive user.
void addDemoAccounts(FakeSession& session);

} // namespace orv::fake
