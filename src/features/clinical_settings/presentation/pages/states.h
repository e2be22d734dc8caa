#pragma once
#include <QWidget>

namespace orv::clinical_settings {

// "Doctors only" with a lock.
QWidget* forbiddenNotice(QWidget* parent);
// "Nothing to configure" with the tuning icon.
QWidget* emptyNotice(QWidget* parent);

} // namespace orv::clinical_settings
