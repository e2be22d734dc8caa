#pragma once
#include <QWidget>

namespace orv::clinical_settings {

// A centred column: a 96 rounded tile with the icon, the title in large bold
// type and the text below it, at most 380 wide.
class CenteredNotice : public QWidget {
    Q_OBJECT
public:
    CenteredNotice(QString icon, const QString& title, const QString& text, QWidget* parent = nullptr);
};

// "Doctors only" with a lock.
QWidget* forbiddenNotice(QWidget* parent);
// "Nothing to configure" with the tuning icon.
QWidget* emptyNotice(QWidget* parent);

} // namespace orv::clinical_settings
