/*
 * Fills the page with the master-detail layout and paints the background behind it. The page
 * shares ownership of the state holder, while the layout gets only a reference to it.
 */
#include "features/contacts/presentation/pages/contacts_windows_page.h"

#include "features/contacts/presentation/state/contacts_bloc.h"
#include "features/contacts/presentation/widgets/contacts_master_detail_layout.h"

#include "core/theme/qv2_palette.h"

#include <QPainter>
#include <QVBoxLayout>

namespace orv {

ContactsWindowsPage::ContactsWindowsPage(std::shared_ptr<ContactsBloc> bloc, UrlLauncher& launcher,
                                         std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc))
{
    setObjectName(QStringLiteral("ContactsWindowsPage"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    layout_ = new ContactsMasterDetailLayout(*bloc_, launcher, std::move(onBack), this);
    col->addWidget(layout_);
    // Requested last, when the layout has already connected to the state holder and can follow the
    // load.
    bloc_->add(ContactsLoadRequested{});
}

ContactsWindowsPage::~ContactsWindowsPage() { bloc_->close(); }

void ContactsWindowsPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qv2Palette::of(this).mainBg());
}

} // namespace orv
