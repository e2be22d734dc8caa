/*
 * Works out the page's start edge from the editor's layout direction and stores it as the
 * document's default alignment; a filter object owned by the editor does so again on each
 * direction change.
 */
#include "core/widgets/start_edge_text.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>
#include <QVariant>

namespace orv {

namespace {

constexpr const char* kFollowing = "orvStartEdgeFollowing";

void applyStartEdge(QPlainTextEdit* edit)
{
    // AlignAbsolute stops Qt from swapping the sides for right-to-left lines, so on an Arabic page
    // English and Arabic lines both sit at the right edge.
    const Qt::Alignment start =
        (edit->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    QTextOption option = edit->document()->defaultTextOption();
    if (option.textDirection() == Qt::LayoutDirectionAuto && option.alignment() == start)
        return;
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setAlignment(start);
    edit->document()->setDefaultTextOption(option);
}

class StartEdgeFollower : public QObject {
public:
    explicit StartEdgeFollower(QPlainTextEdit* edit) : QObject(edit) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            applyStartEdge(static_cast<QPlainTextEdit*>(watched));
        return false;
    }
};

} // namespace

void keepTextAtStartEdge(QPlainTextEdit* edit)
{
    if (!edit)
        return;
    applyStartEdge(edit);
    // The property marks an editor that already has its follower, so repeated calls never stack a
    // second filter.
    if (!edit->property(kFollowing).toBool()) {
        edit->setProperty(kFollowing, true);
        new StartEdgeFollower(edit);
    }
}

} // namespace orv
