#pragma once
#include "core/phone/phone_country.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;

namespace orv {

// The searchable list of countries; the current one is marked.
class CountryPickerSheet : public QWidget {
    Q_OBJECT
public:
    explicit CountryPickerSheet(PhoneCountry current, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }
    QLabel* emptyLabel() const { return empty_; }
    // The countries listed now, in order.
    const std::vector<PhoneCountry>& results() const { return results_; }

Q_SIGNALS:
    void chosen(const orv::PhoneCountry& country);
    void closeRequested();

protected:
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void refreshTexts();
    void applyQuery(const QString& query);

    PhoneCountry current_;
    std::vector<PhoneCountry> results_;
    QLabel* title_;
    QLineEdit* search_;
    QListWidget* list_;
    QLabel* empty_;
};

// The sheet over its window, in a filling modal that dims it: a tap beside
// the sheet closes it, the sheet at the bottom, at most 80 % of the window's
// height; Escape closes it too.
class CountryPickerOverlay : public QWidget {
    Q_OBJECT
public:
    CountryPickerOverlay(QWidget* host, PhoneCountry current);
    ~CountryPickerOverlay() override;

    CountryPickerSheet* sheet() const { return sheet_; }
    // Closes with the country (or none); the overlay then goes with its modal.
    void finish(std::optional<PhoneCountry> result);

    static CountryPickerOverlay* current();

Q_SIGNALS:
    void finished(std::optional<orv::PhoneCountry> result);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent*) override;

private:
    CountryPickerSheet* sheet_;
    bool done_ = false;
};

// Opens the picker over the context's window; completes with the chosen
// country, or none when it was closed without a choice.
QCoro::Task<std::optional<PhoneCountry>> showCountryPickerSheet(QWidget* context, PhoneCountry current);

} // namespace orv
