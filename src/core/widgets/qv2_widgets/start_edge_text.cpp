/*
 * Pins text to the side where the page's direction starts, whatever direction the text itself has.
 * follow() aligns the widget at once and gives it one StartEdgeFollower, an event filter that
 * aligns it again when the direction changes. Dynamic properties on the widget record that it is
 * followed, that it is a number, or that it is left to right by design. Painted text gets the same
 * rule as drawing flags.
 */
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include "core/l10n/text_direction.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTextDocument>
#include <QTextOption>
#include <QVariant>

namespace orv {

namespace {

constexpr const char* kFollowing = "orvStartEdgeFollowing";
constexpr const char* kLeftToRight = "orvLeftToRightByDesign";
constexpr const char* kNumber = "orvStartEdgeNumber";

// QPlainTextEdit does not derive from QTextEdit, so each is tried; null means the widget is no
// text field.
QTextDocument* documentOf(QObject* edit)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
        return plain->document();
    if (auto* rich = qobject_cast<QTextEdit*>(edit))
        return rich->document();
    return nullptr;
}

// A number reads left to right in its own direction; its place is the page's.
bool isNumber(const QWidget* widget) { return widget->property(kNumber).toBool(); }

// A number label has its own direction forced to left to right, so the page's direction has to be
// read from its parent.
const QWidget* pageOf(const QWidget* widget)
{
    return isNumber(widget) && widget->parentWidget() ? widget->parentWidget() : widget;
}

// Without AlignAbsolute, Qt would mirror the side once more in a right-to-left widget and turn
// AlignRight back to the left.
Qt::Alignment startEdge(const QWidget* widget)
{
    return (pageOf(widget)->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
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
    // Setting the option lays the document out again, so an unchanged one is left alone.
    if (option.textDirection() == Qt::LayoutDirectionAuto && option.alignment() == start)
        return;
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setAlignment(start);
    document->setDefaultTextOption(option);
}

// Being a child of the widget it filters, the follower goes with it, and edit_ stays valid
// throughout.
class StartEdgeFollower : public QObject {
public:
    explicit StartEdgeFollower(QWidget* edit) : QObject(edit), edit_(edit)
    {
        edit->installEventFilter(this);
        watchPage();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool own = watched == edit_;
        if (event->type() == QEvent::LayoutDirectionChange || (own && event->type() == QEvent::ParentChange)) {
            // A number moved to a new parent must watch that one before it is aligned by it.
            if (own)
                watchPage();
            applyStartEdge(edit_);
        }
        return false;
    }

private:
    // A number keeps its own direction, so the page's changes reach it
    // only through its parent.
    void watchPage()
    {
        QWidget* page = isNumber(edit_) ? edit_->parentWidget() : nullptr;
        if (page == page_)
            return;
        if (page_)
            page_->removeEventFilter(this);
        page_ = page;
        if (page_)
            page_->installEventFilter(this);
    }

    QWidget* edit_;
    QPointer<QWidget> page_;
};

void follow(QWidget* edit)
{
    if (!edit)
        return;
    applyStartEdge(edit);
    // The mark keeps a repeated call from adding a second follower; such a call only aligns again.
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

void keepNumberAtStartEdge(QLabel* label)
{
    // The mark comes first, since both startEdge() and watchPage() read it to choose the parent as
    // the page.
    label->setProperty(kNumber, true);
    label->setLayoutDirection(Qt::LeftToRight);
    follow(label);
}

int startEdgeTextFlags(Qt::LayoutDirection page, const QString& text, int flags)
{
    // An English name on an Arabic page gives AlignRight with TextForceLeftToRight; horizontal
    // flags from the caller are dropped.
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
