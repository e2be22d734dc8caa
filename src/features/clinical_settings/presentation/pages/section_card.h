#pragma once
#include <QWidget>

class QVBoxLayout;

namespace orv::clinical_settings {

// A rounded, bordered card: the title upper-cased, the muted subtitle, then
// the content.
class SectionCard : public QWidget {
    Q_OBJECT
public:
    SectionCard(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    QVBoxLayout* body() const { return body_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QVBoxLayout* body_;
};

// A 22 (or given) rounded square: filled accent with a white check when
// ticked, a border otherwise; half opacity when the page is not enabled;
// a small spinner while its write runs; 40 % and empty when not available.
class CheckBox : public QWidget {
    Q_OBJECT
public:
    enum class Look { normal, unavailable };
    CheckBox(bool ticked, bool busy, bool enabled, int side = 22, Look look = Look::normal, QWidget* parent = nullptr);
    bool ticked() const { return ticked_; }
    bool busy() const { return busy_; }
    double shownOpacity() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool ticked_;
    bool busy_;
    bool enabled_;
    Look look_;
};

} // namespace orv::clinical_settings
