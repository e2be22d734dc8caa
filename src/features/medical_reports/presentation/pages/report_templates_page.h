#pragma once
#include "features/medical_reports/domain/entities/medical_report.h"
#include "features/medical_reports/presentation/state/template_state.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace orv {

class TemplateCubit;

// The clinic's report templates: global ones and the clinic's own, made by
// hand or from a pasted sample, edited and deleted. Loads its cubit at once
// and closes it with the page; outcomes of deletes are shown here, those of
// the dialogs' changes by the dialogs.
class ReportTemplatesPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 720;

    explicit ReportTemplatesPage(std::shared_ptr<TemplateCubit> cubit, QWidget* parent = nullptr);
    ~ReportTemplatesPage() override;

    TemplateCubit& cubit() const { return *cubit_; }
    QWidget* listArea() const { return list_; }
    // The card of a template id, if shown.
    QWidget* cardFor(qint64 id) const;

    // The delete steps of a card: ask, and delete only on an explicit yes.
    void requestDelete(qint64 id);

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void onState();
    void rebuild();
    QWidget* buildContent(const TemplateState& s);

    std::shared_ptr<TemplateCubit> cubit_;
    QLabel* title_;
    QWidget* back_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    TemplateActionStatus shownStatus_;
};

} // namespace orv
