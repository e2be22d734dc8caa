#include "core/widgets/qv2_widgets/start_edge_text.h"

#include "core/l10n/text_direction.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTextDocument>
#include <QTextOption>
#include <QVariant>

namespace orv {

namespace {

constexpr const char* kFollowing = "orvStartEdgeFollowing";
constexpr const char* kLeftToRight = "orvLeftToRightByDesign";

QTextDocument* documentOf(QObject* edit)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
        return plain->document();
    if (auto* rich = qobject_cast<QTextEdit*>(edit))
        return rich->document();
    return nullptr;
}

Qt::Alignment startEdge(const QWidget* widget)
{
    return (widget->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
}

void applyStartEdge(QWidget* edit)
{
    if (auto* label = qobject_cast<QLabel*>(edit)) {
        const Qt::Alignment vertical = label->alignment() & Qt::AlignVertical_Mask;
        label->setAlignment(startEdge(label) | (vertical ? vertical : Qt::AlignVCenter));
        return;
    }
    QTextDocument* document = documentOf(edit);
    if (!document)
        return;
    const Qt::Alignment start = startEdge(edit);
    QTextOption option = document->defaultTextOption();
    if (option.textDirection() == Qt::LayoutDirectionAuto && option.alignment() == start)
        return;
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setAlignment(start);
    document->setDefaultTextOption(option);
}

class StartEdgeFollower : public QObject {
public:
    explicit StartEdgeFollower(QWidget* edit) : QObject(edit) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            applyStartEdge(static_cast<QWidget*>(watched));
        return false;
    }
};

void follow(QWidget* edit)
{
    if (!edit)
        return;
    applyStartEdge(edit);
    if (!edit->property(kFollowing).toBool()) {
        edit->setProperty(kFollowing, true);
        new StartEdgeFollower(edit);
    }
}

} // namespace

void keepTextAtStartEdge(QPlainTextEdit* edit)
{
    follow(edit);
}

void keepTextAtStartEdge(QTextEdit* edit)
{
    follow(edit);
}

void keepTextAtStartEdge(QLabel* label)
{
    follow(label);
}

int startEdgeTextFlags(Qt::LayoutDirection page, const QString& text, int flags)
{
    const bool rtlText = paragraphDirection(text, page) == Qt::RightToLeft;
    return (flags & ~int(Qt::AlignHorizontal_Mask)) | int(Qt::AlignAbsolute)
        | int(page == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
        | int(rtlText ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
}

void keepLeftToRight(QWidget* control)
{
    control->setLayoutDirection(Qt::LeftToRight);
    control->setProperty(kLeftToRight, true);
}

bool isLeftToRightByDesign(const QWidget& control)
{
    return control.property(kLeftToRight).toBool();
}

} // namespace orv
