#pragma once
#include "features/medicine/presentation/entry/medicine_search_cubit.h"

#include "features/prescribing/presentation/widgets/medicine_search_dropdown.h"

#include "core/time/timer_source.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;

namespace orv {

class IconBox;
class Qv2HoverBox;
class ServiceLocator;

// What a drug-name field needs from outside: a new search holder of its own
// per field, and the timers its dropdown waits on.
struct MedicineSearchFieldServices {
    std::function<std::shared_ptr<MedicineSearchCubit>()> makeCubit;
    std::shared_ptr<TimerSource> timers;
};

// For page factories: each field gets its own holder from the container.
MedicineSearchFieldServices medicineSearchFieldServices(ServiceLocator& locator);

// The drug-name input of a drug card. Typing searches the catalogue through
// its own search holder; a dropdown under the box shows the search and keeps
// the name as typed. It reports edits and choices to its owner and knows
// nothing of prescription lines.
class MedicineSearchField : public QWidget {
    Q_OBJECT
public:
    // The dropdown stays this long after the focus leaves, so a click on it lands.
    static constexpr std::chrono::milliseconds kCloseDelay{150};

    MedicineSearchField(const QString& initialText, const QString& label, bool darkMode,
                        std::function<void(const QString&)> onChanged, std::function<void(const Medicine&)> onSelected,
                        MedicineSearchFieldServices services, QWidget* parent = nullptr);
    ~MedicineSearchField() override;

    QString text() const;
    QPlainTextEdit* input() const { return edit_; }
    QWidget* box() const { return box_; }
    // Open while the field is focused and its text is not blank.
    MedicineSearchDropdown* dropdown() const { return dropdown_; }
    const MedicineSearchCubit& cubit() const { return *cubit_; }
    void setDarkMode(bool dark);
    QColor borderColor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onTextEdited();
    void syncOverlay();
    void placeOverlay();
    void removeOverlay();
    void watchAncestors(bool on);
    void select(const Medicine& medicine);
    void useAsTyped();
    void clearText();
    void dismiss();
    void setTextSilently(const QString& text);
    void restyle();
    void fitHeight();
    bool shouldShow() const;

    std::function<void(const QString&)> onChanged_;
    std::function<void(const Medicine&)> onSelected_;
    std::shared_ptr<MedicineSearchCubit> cubit_;
    bool dark_;
    QString labelText_;
    QLabel* label_;
    QWidget* box_;
    IconBox* magnifier_;
    QPlainTextEdit* edit_;
    Qv2HoverBox* clear_;
    QPointer<MedicineSearchDropdown> dropdown_;
    QList<QPointer<QWidget>> watched_;
    std::shared_ptr<TimerSource> timers_;
    ScopedTimer blurSync_;
    bool focused_ = false;
    bool settingText_ = false;
};

} // namespace orv
