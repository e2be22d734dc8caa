#pragma once
#include "features/account/domain/entities/account.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace orv {

class Clock;

// A 40 x 40 tile with the clinic-building icon; accent and slightly larger
// when selected.
class ClinicAvatar : public QWidget {
    Q_OBJECT
public:
    explicit ClinicAvatar(bool selected, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool selected_;
};

// The role's display name in a small chip; nothing when the name is empty.
class ClinicRoleBadge : public QWidget {
    Q_OBJECT
public:
    ClinicRoleBadge(QString roleNameAr, std::optional<QString> roleNameEn, QWidget* parent = nullptr);
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    QString ar_;
    std::optional<QString> en_;
};

// Placeholder rows while the account loads, shimmering left to right.
class ClinicSkeletonList : public QWidget {
    Q_OBJECT
public:
    explicit ClinicSkeletonList(int count, QWidget* parent = nullptr);
    int count() const { return count_; }

private:
    int count_;
};

// Plays once when first shown: each row starts 40 ms after the previous
// one, fades in and rises 12 px over 220 ms.
class StaggeredEntry : public QWidget {
    Q_OBJECT
public:
    StaggeredEntry(int index, QWidget* child, QWidget* parent = nullptr);
    // Progress of the entry at a fraction of its whole duration.
    static double progressAt(int index, double fraction);

private:
    QVariantAnimation* anim_;
};

// One clinic of the picker. A click selects; a second click within 320 ms
// selects and confirms (a third quick click starts over).
class ClinicRow : public Qv2Hover {
    Q_OBJECT
public:
    static constexpr qint64 kDoubleClickMs = 320;

    ClinicRow(Clinic clinic, const Clock& clock, QWidget* parent = nullptr);
    const Clinic& clinic() const { return clinic_; }
    void setState(bool selected, bool confirming);
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override { return {400, 68}; }

Q_SIGNALS:
    void tapped(qint64 clinicId, bool doubleClick);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void onTap();

    Clinic clinic_;
    const Clock* clock_;
    bool selected_ = false;
    bool confirming_ = false;
    std::optional<qint64> lastTapMs_;
    ClinicAvatar* avatar_;
    ClinicRoleBadge* badge_;
    QWidget* spinner_;
};

} // namespace orv
