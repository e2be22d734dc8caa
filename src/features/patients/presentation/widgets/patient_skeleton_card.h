#pragma once
#include <QWidget>

namespace orv {

class Qv2Shimmer;

// A row card's placeholder while the first page loads: a square, two bars
// and a pill, shimmering between the hover tones.
class PatientSkeletonCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 70;

    explicit PatientSkeletonCard(bool dark, QWidget* parent = nullptr);
    Qv2Shimmer* shimmer() const { return shimmer_; }
    void setDark(bool dark);
    QSize sizeHint() const override { return {600, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    bool dark_;
    Qv2Shimmer* shimmer_;
};

} // namespace orv
