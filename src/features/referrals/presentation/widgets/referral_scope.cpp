/*
 * Creates one patient's referral bloc lazily and shares it: of() climbs from a widget to the
 * nearest enclosing scope and calls bloc(), which builds and starts it on first use.
 */
#include "features/referrals/presentation/widgets/referral_scope.h"

#include "features/referrals/presentation/state/referral_bloc.h"

#include <QVBoxLayout>

namespace orv {

ReferralScope::ReferralScope(Factory factory, qint64 patientId, std::optional<int> age,
                             std::optional<QString> gender, QWidget* child, QWidget* parent)
    : QWidget(parent), factory_(std::move(factory)), patientId_(patientId), age_(age), gender_(std::move(gender))
{
    setObjectName(QStringLiteral("referral-scope-") + QString::number(patientId));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

ReferralScope::~ReferralScope()
{
    // The shared_ptr may have other owners, so close() is called explicitly instead of relying on
    // destruction.
    if (bloc_)
        bloc_->close();
}

ReferralBloc* ReferralScope::bloc()
{
    if (!bloc_ && factory_) {
        bloc_ = factory_();
        // If the factory returns null, nothing is started or kept, and the next call tries the
        // factory again.
        if (bloc_)
            bloc_->add(ReferralStarted{patientId_, age_, gender_});
    }
    return bloc_.get();
}

ReferralBloc* ReferralScope::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* scope = qobject_cast<const ReferralScope*>(w))
            return const_cast<ReferralScope*>(scope)->bloc();
    }
    return nullptr;
}

} // namespace orv
