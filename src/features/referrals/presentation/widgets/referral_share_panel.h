#pragma once
#include "features/patients/domain/entities/patient.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace orv {

class AnimatedValue;

// What the share panel shows and reports; the selection and its rules live
// with whoever hands these in.
struct ReferralShareInput {
    QList<Visit> visits;
    std::optional<qint64> currentVisitId;
    std::function<bool(const Visit&)> isWhole;
    std::function<bool(const Visit&)> isPartial;
    std::function<bool(qint64 visitId)> isExpanded;
    std::function<bool(qint64 visitId, qint64 fileId)> isFileSelected;
    std::function<void(const Visit&)> onToggleVisit;
    std::function<void(qint64 visitId)> onToggleExpanded;
    std::function<void(const Visit&, qint64 fileId)> onToggleFile;
    std::function<void(const Visit&, const VisitAttachment&)> onViewFile;
};

// A rounded tick box: empty, ticked, or a dash for a visit shared in part.
class ReferralTriCheckbox final : public Qv2Hover {
    Q_OBJECT
public:
    enum class Mark { none, ticked, partial };
    ReferralTriCheckbox(int side, Mark mark, std::function<void()> onTap, QWidget* parent = nullptr);
    Mark mark() const { return mark_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Mark mark_;
};

// One file of a visit: its tick box, a picture or document icon, the name,
// and "View" for files that can be viewed.
class ReferralFileRow final : public Qv2Hover {
    Q_OBJECT
public:
    ReferralFileRow(const Visit& visit, const VisitAttachment& file, const ReferralShareInput& input,
                    QWidget* parent = nullptr);
    ReferralTriCheckbox* checkbox() const { return box_; }
    bool showsPicture() const { return picture_; }
    // None for a file that cannot be viewed.
    Qv2Hover* viewButton() const { return view_; }
    QLabel* nameLabel() const { return name_; }
    qint64 fileId() const { return fileId_; }

private:
    qint64 fileId_;
    bool picture_;
    ReferralTriCheckbox* box_;
    QLabel* name_;
    Qv2Hover* view_ = nullptr;
};

// One visit: its tick box, the title and file count (a click unfolds the
// files, or selects a visit without files), the chevron, the files when
// unfolded, and an accent tint while any of it is shared.
class ReferralVisitTile final : public QWidget {
    Q_OBJECT
public:
    ReferralVisitTile(const Visit& visit, bool current, const ReferralShareInput& input, QWidget* parent = nullptr);
    qint64 visitId() const { return visitId_; }
    ReferralTriCheckbox* checkbox() const { return box_; }
    Qv2Hover* textBlock() const { return textBlock_; }
    QLabel* titleLabel() const { return title_; }
    // None when the tile has no second line.
    QLabel* subtitleLabel() const { return subtitle_; }
    // None for a visit without files.
    Qv2Hover* chevron() const { return chevron_; }
    QList<ReferralFileRow*> fileRows() const { return rows_; }
    bool tinted() const { return tinted_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qint64 visitId_;
    bool tinted_;
    ReferralTriCheckbox* box_;
    Qv2Hover* textBlock_;
    QLabel* title_;
    QLabel* subtitle_ = nullptr;
    Qv2Hover* chevron_ = nullptr;
    QList<ReferralFileRow*> rows_;
    AnimatedValue* tint_;
};

// The visits and files to share: the current visit first ("This visit"),
// then "Past visits". Built again from the input on every change.
class ReferralSharePanel final : public QWidget {
    Q_OBJECT
public:
    explicit ReferralSharePanel(QWidget* parent = nullptr);
    void setInput(ReferralShareInput input);
    // Builds the tiles again from the input held.
    void rebuild();

    QList<ReferralVisitTile*> tiles() const { return tiles_; }
    QLabel* pastCaption() const { return caption_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    ReferralShareInput input_;
    QVBoxLayout* column_;
    QList<ReferralVisitTile*> tiles_;
    QLabel* caption_ = nullptr;
    bool builtDark_ = false;
    QLocale builtLocale_;
};

// "1 file" / "N files" in the view's language and digits.
QString referralFileCountText(int count, const QLocale& locale);

} // namespace orv
