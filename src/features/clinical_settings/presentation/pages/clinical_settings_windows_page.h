#pragma once
#include <QCoroTask>
#include <QWidget>

#include <memory>

class QLabel;
class QScrollArea;

namespace orv {

class ClinicalSettingsBloc;
class PageBody;

namespace clinical_settings {
class PermissionGridSection;
class PickerSection;
} // namespace clinical_settings

// "/clinical-settings": which clinical data the clinic collects at each
// stage and which roles may record and view it. Every tap writes at once
// through the page's own state holder (closed with the page); while a write
// runs every control is inert.
class ClinicalSettingsWindowsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 760;

    explicit ClinicalSettingsWindowsPage(std::shared_ptr<ClinicalSettingsBloc> bloc, QWidget* parent = nullptr);
    ~ClinicalSettingsWindowsPage() override;

    ClinicalSettingsBloc& bloc() const { return *bloc_; }
    QWidget* content() const { return content_; }
    clinical_settings::PickerSection* picker() const;
    clinical_settings::PermissionGridSection* grid(bool recording) const;
    bool optionalOpen() const { return optionalOpen_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void onState();
    void rebuild();
    QCoro::Task<> confirmReset();

    std::shared_ptr<ClinicalSettingsBloc> bloc_;
    QLabel* title_;
    PageBody* body_;
    QWidget* content_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    bool optionalOpen_ = false;
};

} // namespace orv
