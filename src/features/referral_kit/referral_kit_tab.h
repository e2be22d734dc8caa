#pragma once
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;

namespace orv {

class VisitDraftReporter;

// The frame of a referral tab, lab or doctor: a scrolled page with the
// loading ring, the error box, the composer's place, the list with its
// heading and refresh control, and the empty state. The feature fills the
// boxes and keeps its own composer and cards.
class ReferralTabFrame : public QWidget {
    Q_OBJECT
public:
    enum class Section { loading, error, content };

    Section section() const { return section_; }
    QWidget* newReferralButton() const { return newReferral_; }
    QWidget* retryButton() const { return retry_; }
    QWidget* emptyState() const { return empty_; }
    QWidget* refreshControl() const { return refreshControl_; }
    bool refreshSpinning() const { return refreshSpinning_; }

protected:
    explicit ReferralTabFrame(QWidget* parent);

    virtual void rebuild() = 0;
    // Rebuilds later: the composer asking to close is still on the stack.
    void rebuildLater();
    static Section sectionOf(bool loading, bool failed, bool empty);

    // A new page with its background and margins, then the loading ring.
    void startPage(const QString& objectName);
    // The list's box, after the feature's own boxes.
    void addListBox();
    void finishPage();
    // The composer shown or not, at its place above the gap.
    template <typename Composer, typename Make>
    void placeComposer(Composer*& composer, bool wanted, Make make)
    {
        if (!wanted && composer) {
            composer->releaseDraftSlot();
            composer->hide();
            composer->deleteLater();
            composer = nullptr;
        }
        if (wanted && !composer) {
            composer = make();
            pageColumn_->insertWidget(pageColumn_->indexOf(composerGap_), composer);
        }
    }
    // Whether the list keeps its shape (the same referrals in the same
    // places): then only the refresh control follows the spinning flag.
    bool keepListShape(const QStringList& shape, bool spinning);
    // Empties the list for the feature to fill again.
    void clearList();
    // The heading in spaced capitals with the count, and the refresh control.
    void addListHeading(const QString& title, qsizetype count, std::function<void()> onRefresh);

    Section section_ = Section::loading;
    QScrollArea* scroll_;
    QWidget* page_ = nullptr;
    QVBoxLayout* pageColumn_ = nullptr;
    QWidget* loadingBox_ = nullptr;
    QWidget* errorBox_ = nullptr;
    QWidget* composerGap_ = nullptr;
    QWidget* listBox_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QStringList listShape_;
    // The live tab's part of its draft slot while no composer shows it.
    VisitDraftReporter* kept_ = nullptr;
    QWidget* newReferral_ = nullptr;
    QWidget* retry_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* refreshControl_ = nullptr;
    bool refreshSpinning_ = false;
    QLabel* heading_ = nullptr;
    QList<qint64> placed_;
};

} // namespace orv
