#pragma once
#include "features/medicine/domain/entities/medicine.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;

namespace orv {

class AnimatedValue;
class BannerBody;
class IconBox;
class TextButton;
class PrescriptionBloc;
struct PrescriptionState;

// The interactions found among the edited lines' catalogue drugs: a header
// with the count, red when any is severe and amber otherwise, that opens
// into the interacting pairs; and, after a failed check, a line offering to
// check again. Nothing, and no room, when there is neither.
class DrugInteractionBannerView : public QWidget {
    Q_OBJECT
public:
    explicit DrugInteractionBannerView(bool darkMode, std::function<void()> onRetry, QWidget* parent = nullptr);

    void setInteractions(const QList<DrugInteraction>& interactions, bool checkFailed);
    void setDarkMode(bool dark);
    BannerBody* body() const { return body_; }

private:
    void rebuild();

    bool dark_;
    std::function<void()> onRetry_;
    QList<DrugInteraction> interactions_;
    bool failed_ = false;
    BannerBody* body_ = nullptr;
};

// The banner over the prescription holder's state: it redraws when the list,
// the checking flag or the failed flag changes, and its retry asks the
// holder to check the same drugs again.
class DrugInteractionBanner : public QWidget {
    Q_OBJECT
public:
    DrugInteractionBanner(PrescriptionBloc& bloc, bool darkMode, QWidget* parent = nullptr);
    DrugInteractionBannerView* view() const { return view_; }

private:
    void onState(const PrescriptionState& state);

    DrugInteractionBannerView* view_;
    QList<DrugInteraction> shown_;
    bool loading_ = false;
    bool failed_ = false;
};

// The rounded body of a shown banner. The expanded flag lives as long as
// the body: new lists keep it, an empty list ends the body.
class BannerBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int kExpandMs = 200;
    static constexpr double kMaxDetailsShare = 0.4;

    BannerBody(bool dark, std::function<void()> onRetry, QWidget* parent);
    void setContent(const QList<DrugInteraction>& interactions, bool checkFailed, bool dark);

    bool expanded() const { return expanded_; }
    void toggle();
    bool severe() const { return severe_; }
    QColor toneForeground() const;
    QColor toneBackground() const;
    // Header text with the localized count, "Possible interactions (2)".
    QString headerText() const;
    QWidget* header() const;
    QWidget* failedLine() const { return failedLine_; }
    QWidget* details() const;
    // The strip shown while the details have more below their view.
    bool moreBelow() const;
    QScrollArea* detailsScroll() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    class Details;
    class Header;
    void restyle();
    void placeDetails();

    bool dark_;
    bool expanded_ = false;
    bool severe_ = false;
    int count_ = 0;
    Header* header_;
    QWidget* failedLine_;
    QLabel* failedText_;
    TextButton* retry_;
    IconBox* failedIcon_;
    Details* details_;
    AnimatedValue* expansion_;
};

} // namespace orv
