/*
 * Gives widgets that paint themselves a role, a name, a state and actions in the accessibility
 * tree. installKitAccessibility registers kitFactory, which picks an interface class by the
 * object's class, its role mark and its helper children. The public setters leave what those
 * classes read on the widget itself, as dynamic properties or named child objects, so it goes with
 * the widget. Names come from stored text first, then from labels or from painting the widget on a
 * device that records only text. Event filters keep the focus ring, the language-bound texts and
 * the names taken from placeholders current.
 */
#include "core/widgets/qv2_widgets/qv2_accessible.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QCoreApplication>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace orv {

namespace {

// Declared ahead because KitControlAccessible falls back on it, while its definition has to follow
// operable.
QString shownTexts(const QWidget* w);

// A QAccessible::Role stored as an int. An unset property reads as an invalid QVariant, so a
// widget never marked is told apart from one marked with role 0.
constexpr const char* kRoleProperty = "orvAccessibleRole";
// Has three states: unset means the control cannot be checked at all, false means it can be and is
// off, true means it is on.
constexpr const char* kCheckedProperty = "orvAccessibleChecked";

// Keeps no state of its own: each answer is read from the control when the question comes, so
// nothing here has to be refreshed when the control changes.
class KitControlAccessible : public QAccessibleWidget {
public:
    explicit KitControlAccessible(Qv2Hover* control) : QAccessibleWidget(control, QAccessible::Button) {}

    // The cast holds because the constructor accepts nothing but a Qv2Hover.
    Qv2Hover* control() const { return static_cast<Qv2Hover*>(widget()); }

    QAccessible::Role role() const override { return control()->accessibleRole(); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            // An icon's label first: it is painted only to read what
            // a control without one says.
            const Qv2Hover* c = control();
            if (!c->accessibleName().isEmpty())
                return c->accessibleName();
            if (!c->toolTip().isEmpty())
                return c->toolTip();
            const QString shown = c->accessibleText();
            return shown.isEmpty() ? shownTexts(c) : shown;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // A kit button without an action is its disabled look.
        if (!control()->hasTap() && role() == QAccessible::Button)
            s.disabled = true;
        // The same stored value is told in the terms of the role: true on a page tab gives
        // selectable and selected, on another role checkable and checked.
        if (const QVariant checked = control()->property(kCheckedProperty); checked.isValid()) {
            if (role() == QAccessible::PageTab) {
                s.selectable = true;
                s.selected = checked.toBool();
            } else {
                s.checkable = true;
                s.checked = checked.toBool();
            }
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // Put first, ahead of what Qt's class offers for the widget, so that pressing is the
        // leading action.
        if (control()->hasTap() && control()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        // A client may send an action name it was never offered, so the enabled state is tested
        // again here.
        if (action == pressAction() && control()->isEnabled())
            control()->activate();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Drawn over its control, not by it: the control's own painting, and so its
// look under the pointer, stays as it is.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* control) : QWidget(control)
    {
        // The name is how showKeyboardFocus finds the ring again instead of stacking a second one
        // on the control.
        setObjectName(name());
        // The ring covers the whole control and would otherwise take the clicks and hovers meant
        // for it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        follow();
        control->installEventFilter(this);
    }
    static QString name() { return QStringLiteral("orvFocusRing"); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize)
            follow();
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgba(brand::primary), 2));
        p.setBrush(Qt::NoBrush);
        // Drawn 1 px inside, half the pen's width, so the stroke is not cut at the edge: in a 40
        // by 20 control the box runs from 1 to 39 and from 1 to 19, and the stroke fills 0 to 40
        // and 0 to 20.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        // At most half the shorter side: a box 38 by 18 keeps radius 8, one 22 by 10 gets 5 and so
        // round ends.
        const double radius = std::min(8.0, std::min(box.width(), box.height()) / 2);
        p.drawRoundedRect(box, radius, radius);
    }

private:
    // Takes the control's full area in its own coordinates and goes above its sibling widgets,
    // which may have been added since.
    void follow()
    {
        setGeometry(parentWidget()->rect());
        raise();
    }
};

// Holds a control's options, as its child, and answers the keys for them.
class OptionSource : public QObject {
public:
    OptionSource(std::function<std::vector<PaintedOption>()> options, QWidget* control)
        : QObject(control), options(std::move(options))
    {
        setObjectName(name());
        // A focus policy already chosen is kept. TabFocus alone makes the control reachable by
        // keyboard without a click moving the focus to it.
        if (control->focusPolicy() == Qt::NoFocus)
            control->setFocusPolicy(Qt::TabFocus);
        control->installEventFilter(this);
    }
    // Found by name: without a meta-object of its own, a typed search would
    // take any child for it.
    static QString name() { return QStringLiteral("orvPaintedOptions"); }
    std::function<std::vector<PaintedOption>()> options;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* control = static_cast<QWidget*>(watched);
        switch (e->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            // Any other reason, such as a click or the window becoming active again, hides the
            // ring even though the control has the focus.
            showKeyboardFocus(control, reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
            break;
        }
        case QEvent::FocusOut:
            showKeyboardFocus(control, false);
            break;
        case QEvent::KeyPress:
            return key(control, static_cast<QKeyEvent*>(e));
        default:
            break;
        }
        return false;
    }

private:
    // Returns true when the key is used up, which stops it from reaching the control; false lets
    // the control handle it as usual.
    bool key(QWidget* control, const QKeyEvent* e)
    {
        // The keypad flag is masked out because the keypad's Enter carries it. With Ctrl, Shift,
        // Alt or Meta held the key is left alone, so shortcuts still work.
        if (!control->isEnabled() || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const auto all = options();
        const int count = int(all.size());
        if (count == 0)
            return false;
        // With no option checked the first one counts as chosen, so Right then presses the second;
        // with several checked the last one counts.
        int chosen = 0;
        for (int i = 0; i < count; ++i)
            if (all[std::size_t(i)].checked)
                chosen = i;
        // Only Left and Right are mirrored in a right-to-left layout; Up, Down, Space and Enter
        // keep their direction.
        const bool rtl = control->layoutDirection() == Qt::RightToLeft;
        int step = 0;
        switch (e->key()) {
        case Qt::Key_Right: step = rtl ? -1 : 1; break;
        case Qt::Key_Left: step = rtl ? 1 : -1; break;
        case Qt::Key_Down: step = 1; break;
        case Qt::Key_Up: step = -1; break;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter: step = 1; break;
        default: return false;
        }
        // Wraps at both ends. Adding count keeps the left side of % from going negative: of three
        // options, Left from 0 gives (0 - 1 + 3) % 3 = 2, and Right from 2 gives (2 + 1 + 3) % 3 =
        // 0.
        const int next = (chosen + step + count) % count;
        // Runs from the local copy of the options, so the function stays alive even if pressing
        // changes the list it came from.
        if (const auto& press = all[std::size_t(next)].press)
            press();
        return true;
    }
};

// Looks at direct children only, so the options of a control nested inside are not taken for this
// one's. Null for a null control or one without options.
OptionSource* optionSourceOf(const QWidget* control)
{
    return control ? dynamic_cast<OptionSource*>(
                         control->findChild<QObject*>(OptionSource::name(), Qt::FindDirectChildrenOnly))
                   : nullptr;
}

// One option in the tree, with no widget or QObject behind it. It holds only the control and an
// index and looks the option up again at each question, so a changed name, place or choice needs
// no update here.
class OptionAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    OptionAccessible(QWidget* control, int index) : control_(control), index_(index) {}

    // Turns false once the control is gone or its options have become fewer than the index needs:
    // with index 2, a list cut to two options makes it invalid.
    bool isValid() const override { return control_ && option().has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return control_ ? control_->window()->windowHandle() : nullptr; }
    // The parent is whatever interface the control has at that moment, asked for again rather than
    // stored.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(control_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        const auto o = option();
        return o && t == QAccessible::Name ? o->name : QString();
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        const auto o = option();
        s.checkable = true;
        s.checked = o && o->checked;
        s.invisible = !control_ || !control_->isVisible();
        s.disabled = !control_ || !control_->isEnabled();
        return s;
    }

    QRect rect() const override
    {
        const auto o = option();
        if (!o || !control_)
            return {};
        // Only the corner needs mapping to the screen; the size is the same in both coordinate
        // systems.
        return QRect(control_->mapToGlobal(o->rect.topLeft()), o->rect.size());
    }

    // Qt reaches the press action through this cast; without it the option would be readable but
    // could not be pressed.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    void doAction(const QString& action) override
    {
        if (action != pressAction() || !control_ || !control_->isEnabled())
            return;
        // Works on a copy of the option, which keeps press alive while it runs, even if it
        // replaces the control's options.
        if (auto o = option(); o && o->press)
            o->press();
    }

private:
    // Empty when the control is gone, has no source or an empty function, or when the index is out
    // of range; callers treat all of these alike.
    std::optional<PaintedOption> option() const
    {
        const OptionSource* source = optionSourceOf(control_.data());
        if (!source || !source->options)
            return std::nullopt;
        auto all = source->options();
        if (index_ < 0 || index_ >= int(all.size()))
            return std::nullopt;
        return all[std::size_t(index_)];
    }

    // Guarded because Qt's registry holds this interface and it may outlive the control; the
    // pointer becomes null when the control is destroyed.
    QPointer<QWidget> control_;
    int index_;
};

class OptionsAccessible : public QAccessibleWidget {
public:
    explicit OptionsAccessible(QWidget* control) : QAccessibleWidget(control, QAccessible::Grouping) {}

    // The children were registered by this object and have no QObject whose end would remove them,
    // so they are taken out of the registry here.
    ~OptionsAccessible() override
    {
        for (const QAccessible::Id id : children_)
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            // Without an accessible name the group is named by its choices: options Day and Week
            // read as "Day / Week".
            QStringList names;
            for (const PaintedOption& o : options())
                names << o.name;
            return names.join(QStringLiteral(" / "));
        }
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return int(options().size()); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Fills the list up to the index, so that a place in children_ is always the option's
        // index: asking for child 2 first makes 0, 1 and 2. Entries past a shortened list stay,
        // answer as invalid and serve again if the list grows.
        while (int(children_.size()) <= index) {
            auto* option = new OptionAccessible(widget(), int(children_.size()));
            // Registering hands the interface over to Qt's registry; only its id is kept here, and
            // later questions get the same object back.
            children_.push_back(QAccessible::registerAccessibleInterface(option));
        }
        return QAccessible::accessibleInterface(children_[std::size_t(index)]);
    }

    // Compares with the interfaces made so far, since a child never asked for cannot be held by a
    // caller.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (std::size_t i = 0; i < children_.size(); ++i)
            if (QAccessible::accessibleInterface(children_[i]) == child)
                return int(i);
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The question comes in screen coordinates, the options' rectangles are in the control's.
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        const auto all = options();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].rect.contains(local))
                return child(int(i));
        return nullptr;
    }

private:
    std::vector<PaintedOption> options() const
    {
        const OptionSource* source = optionSourceOf(widget());
        return source && source->options ? source->options() : std::vector<PaintedOption>{};
    }

    // Mutable because child() is const by Qt's interface and still has to create the children on
    // demand.
    mutable std::vector<QAccessible::Id> children_;
};


// Holds a list's rows, as its child.
class RowsSource : public QObject {
public:
    RowsSource(ListRows rows, QWidget* list) : QObject(list), rows(std::move(rows)) { setObjectName(name()); }
    static QString name() { return QStringLiteral("orvListRows"); }
    ListRows rows;
};

// Besides giving the rows, a non-null answer is what makes kitFactory choose ListAccessible for
// the widget.
RowsSource* rowsSourceOf(const QWidget* list)
{
    return list ? dynamic_cast<RowsSource*>(list->findChild<QObject*>(RowsSource::name(), Qt::FindDirectChildrenOnly))
                : nullptr;
}

// Keeps no children of its own: a row's interface is the one its widget has, so its role, name and
// actions come from there.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(QWidget* list) : QAccessibleWidget(list, QAccessible::List) {}

    int childCount() const override
    {
        // Calling an empty std::function throws, so an unset count is read as a list without rows.
        const ListRows* r = rows();
        return r && r->count ? r->count() : 0;
    }

    QAccessibleInterface* child(int index) const override
    {
        const ListRows* r = rows();
        if (!r || !r->row || index < 0 || index >= childCount())
            return nullptr;
        // Passing true builds the row if need be, so a reader walking the list reaches rows off
        // the view. The searches below pass false, as they would otherwise build row after row
        // just to look for one.
        return QAccessible::queryAccessibleInterface(r->row(index, true));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const ListRows* r = rows();
        if (!r || !r->row || !child)
            return -1;
        // Only a built row can be asked about.
        for (int i = 0, n = childCount(); i < n; ++i)
            if (QWidget* w = r->row(i, false); w && w == child->object())
                return i;
        return -1;
    }

    // The point and the rows are compared in screen coordinates. Unbuilt and hidden rows are
    // passed over, and a point between rows gives null.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const ListRows* r = rows();
        if (!r || !r->row)
            return nullptr;
        const QPoint at(x, y);
        for (int i = 0, n = childCount(); i < n; ++i)
            if (QWidget* w = r->row(i, false);
                w && w->isVisible() && QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(at))
                return QAccessible::queryAccessibleInterface(w);
        return nullptr;
    }

private:
    // Points into the RowsSource, so it is good only until exposeListRows replaces that; take it
    // anew in each answer rather than storing it.
    const ListRows* rows() const
    {
        const RowsSource* source = rowsSourceOf(widget());
        return source ? &source->rows : nullptr;
    }
};

// Reads the texts a widget paints, in the order it paints them, by painting
// it on a device that draws nothing.
class TextRecorder : public QPaintDevice {
public:
    // Each side is at least 1, so a widget not yet laid out does not give a device without area: 0
    // by 20 becomes 1 by 20.
    explicit TextRecorder(QSize size) : size_(size.expandedTo(QSize(1, 1))) {}
    ~TextRecorder() override = default;

    QPaintEngine* paintEngine() const override { return &engine_; }
    QStringList texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        // Millimetres at the 96 dots per inch reported below: px * 25.4 / 96 in whole numbers, so
        // 96 px gives 24384 / 960 = 25.
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Claims every feature so that QPainter has no cause to emulate one, and text arrives as
        // text items rather than as shapes.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawEllipse(const QRect&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawPoints(const QPoint*, int) override {}
        // One string may arrive in several items, a wrapped text for instance line by line; each
        // becomes an entry of its own, and blank ones are dropped.
        void drawTextItem(const QPointF&, const QTextItem& item) override
        {
            const QString text = item.text().trimmed();
            if (!text.isEmpty())
                texts << text;
        }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
    };

    QSize size_;
    // Mutable because paintEngine() is const while painting has to write the texts into the
    // engine.
    mutable Engine engine_;
};

// A plain widget a person operates (the click cursor or a stop of the Tab
// chain) that is no kit control: a button named as a kit control is, or by
// the texts of the labels it holds (a row); any other plain widget keeps
// the role of a client area.
bool operable(const QWidget* w)
{
    // A bit test, so StrongFocus counts and ClickFocus alone does not. WA_SetCursor is asked too
    // because cursor() also returns one inherited from the parent: without it each label in a
    // clickable row would pass for a control.
    return (w->focusPolicy() & Qt::TabFocus) || (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor);
}

// What a row or a plain control holds, in reading order: the texts of its
// labels and of the parts that paint their own, leaving out the controls
// inside it, which have names of their own.
QString shownTexts(const QWidget* w)
{
    QStringList texts;
    for (QWidget* part : w->findChildren<QWidget*>()) {
        // Visible relative to w, so a row that is itself not shown yet still has its texts, while
        // parts hidden on purpose are left out.
        if (!part->isVisibleTo(w))
            continue;
        bool insideControl = false;
        // Starts at the part itself and stops short of w: w is often operable, and counting it
        // would drop every text in it.
        for (const QWidget* up = part; up && up != w; up = up->parentWidget())
            if (operable(up))
                insideControl = true;
        if (insideControl)
            continue;
        QString text;
        // Rich text is left out, as its markup would be read aloud with it. Other parts are
        // painted without their children, so a container does not repeat the texts of labels
        // inside it.
        if (const auto* label = qobject_cast<const QLabel*>(part))
            text = Qt::mightBeRichText(label->text()) ? QString() : label->text();
        else
            text = paintedText(part);
        if (!text.trimmed().isEmpty())
            texts << text.trimmed();
    }
    return texts.join(u' ');
}

class PlainControlAccessible : public QAccessibleWidget {
public:
    explicit PlainControlAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Client) {}

    QAccessible::Role role() const override
    {
        // A mark wins over the guess from cursor and focus policy. Without one the guess is made
        // at each question, so it follows a later change of either.
        if (const QVariant marked = widget()->property(kRoleProperty); marked.isValid())
            return QAccessible::Role(marked.toInt());
        return operable(widget()) ? QAccessible::Button : QAccessible::Client;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        const QAccessible::Role r = role();
        // Plain containers leave here with Qt's own answer, so they are neither painted nor named
        // by all they contain.
        if (r == QAccessible::Client)
            return QAccessibleWidget::text(t);
        // A dialog or pane holds too much text to be named by all of it, so only its title is
        // used.
        if (r == QAccessible::Dialog || r == QAccessible::Pane) {
            const QString title = firstLabel(widget());
            return title.isEmpty() ? widget()->toolTip() : title;
        }
        if (!widget()->toolTip().isEmpty())
            return widget()->toolTip();
        const QString name = paintedText(widget());
        return name.isEmpty() ? shownTexts(widget()) : name;
    }

private:
    // First in the order of the child lists, not by place on the screen; hidden and blank labels
    // are skipped.
    static QString firstLabel(const QWidget* w)
    {
        for (const QLabel* label : w->findChildren<QLabel*>())
            if (label->isVisibleTo(w) && !label->text().trimmed().isEmpty())
                return label->text().trimmed();
        return {};
    }
};

QAccessibleInterface* kitFactory(const QString& className, QObject* object)
{
    // Asked for every class of the object from the most derived up: the
    // first answer wins over Qt's own plain widget.
    if (auto* control = qobject_cast<Qv2Hover*>(object))
        return new KitControlAccessible(control);
    // Tested ahead of the role mark, so a list with rows keeps ListAccessible even when it is also
    // marked, and whatever widget class it is.
    if (object->isWidgetType() && rowsSourceOf(static_cast<QWidget*>(object)))
        return new ListAccessible(static_cast<QWidget*>(object));
    // A widget marked with a role is read as a plain control whatever Qt
    // would make of its class.
    if (object->isWidgetType() && object->property(kRoleProperty).isValid())
        return new PlainControlAccessible(static_cast<QWidget*>(object));
    // Reached only at the QWidget step of the walk, so classes for which Qt has an interface, such
    // as a label or a line edit, have been answered before.
    if (className == QLatin1String("QWidget") && object->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(object);
        if (optionSourceOf(widget))
            return new OptionsAccessible(widget);
        return new PlainControlAccessible(widget);
    }
    return nullptr;
}

// Marks a name given here rather than by the widget's owner. Only a name so marked may be replaced
// when the hint changes; one set by hand stays.
constexpr const char* kHintNameProperty = "orvNamedByHint";

// Considers only labels under the same parent as the field; a buddy label elsewhere in the window
// is not found.
bool hasBuddyLabel(const QWidget* field)
{
    if (!field->parentWidget())
        return false;
    for (const QLabel* label : field->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == field)
            return true;
    return false;
}

bool isTextField(const QObject* o)
{
    return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QPlainTextEdit*>(o) || qobject_cast<const QTextEdit*>(o);
}

QString hintOf(const QObject* o)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(o))
        return line->placeholderText();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(o))
        return plain->placeholderText();
    if (const auto* rich = qobject_cast<const QTextEdit*>(o))
        return rich->placeholderText();
    return {};
}

// Rules the kit keeps for every widget of the application, whoever built it.
// A scroll area that only holds a page is no stop of the Tab chain: Qt makes
// every one a nameless stop before its content, which it scrolls to as the
// focus moves into it anyway. A text field without a label of its own (a
// search field) is named by the hint it shows; a placeholder changes with a
// repaint only, so the name is read again when the field paints.
class KitRules : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        // Compares the exact meta-object, so a subclass that declares its own keeps its focus
        // behaviour.
        if (type == QEvent::Polish && watched->metaObject() == &QScrollArea::staticMetaObject) {
            auto* area = static_cast<QScrollArea*>(watched);
            // Only the policy Qt gives a scroll area by default is changed; one set to something
            // else before polishing is kept.
            if (area->focusPolicy() == Qt::StrongFocus)
                area->setFocusPolicy(Qt::NoFocus);
        }
        if (type == QEvent::Polish || type == QEvent::Paint || type == QEvent::LocaleChange || type == QEvent::Show)
            nameByHint(watched);
        // A text area paints on its viewport.
        if (type == QEvent::Paint && watched->isWidgetType())
            if (QWidget* area = static_cast<QWidget*>(watched)->parentWidget();
                area && (qobject_cast<QPlainTextEdit*>(area) || qobject_cast<QTextEdit*>(area)))
                nameByHint(area);
        return false;
    }

private:
    static void nameByHint(QObject* o)
    {
        if (!isTextField(o))
            return;
        auto* field = static_cast<QWidget*>(o);
        // Done ahead of the returns below, so the icon buttons get names even in a field that has
        // a name or a label of its own.
        if (auto* line = qobject_cast<QLineEdit*>(field))
            nameIconButtons(line);
        const bool ours = field->property(kHintNameProperty).toBool();
        if ((!ours && !field->accessibleName().isEmpty()) || hasBuddyLabel(field))
            return;
        const QString hint = hintOf(field).trimmed();
        // This runs at each paint, so an unchanged hint ends here and no name change is announced.
        // It also covers a field with neither hint nor name.
        if (hint == field->accessibleName())
            return;
        // When the hint has become empty the mark is cleared along with the name, so the field
        // counts as unnamed again.
        field->setProperty(kHintNameProperty, !hint.isEmpty());
        field->setAccessibleName(hint);
    }

    // The buttons Qt puts in a line edit for its actions show an icon only:
    // the clear button is "Clear", another is its action's text, else the
    // field's own name (a search field's magnifier).
    static void nameIconButtons(QLineEdit* line)
    {
        for (QToolButton* button : line->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            const bool ours = button->property(kHintNameProperty).toBool();
            if (!ours && !button->accessibleName().isEmpty())
                continue;
            const QAction* action = button->defaultAction();
            QString name;
            // The object name Qt gives the action of its own clear button; it is tested first so
            // that this button gets the localized word.
            if (action && action->objectName() == QLatin1String("_q_qlineeditclearaction"))
                name = AppLocalizations::of(line->locale()).clearTooltip();
            else if (action && !action->text().isEmpty())
                name = action->text();
            else
                name = line->accessibleName().isEmpty() ? line->placeholderText() : line->accessibleName();
            if (name == button->accessibleName())
                continue;
            button->setProperty(kHintNameProperty, true);
            button->setAccessibleName(name);
        }
    }
};

// A text set on a control now and again whenever its language changes: its
// tooltip, or only its accessible name where a tooltip would show.
class FollowedText : public QObject {
public:
    // A child of the control, so it needs no other owner. The text is set at once and then again
    // at each locale change.
    FollowedText(QWidget* control, std::function<QString()> text, bool tooltip)
        : QObject(control), text_(std::move(text)), tooltip_(tooltip)
    {
        control->installEventFilter(this);
        apply(control);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::LocaleChange)
            apply(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void apply(QWidget* control)
    {
        // The tooltip alone is enough for the name too: the interfaces above fall back on it when
        // the accessible name is empty.
        if (tooltip_)
            control->setToolTip(text_());
        else
            control->setAccessibleName(text_());
    }

    std::function<QString()> text_;
    bool tooltip_;
};

} // namespace

void showKeyboardFocus(QWidget* control, bool shown)
{
    if (!control)
        return;
    // The ring is made when first shown and then only hidden and shown again, so hiding it on a
    // control that never had one creates nothing.
    auto* ring = control->findChild<QWidget*>(FocusRing::name(), Qt::FindDirectChildrenOnly);
    if (shown && !ring)
        ring = new FocusRing(control);
    if (ring) {
        ring->setVisible(shown);
        if (shown)
            ring->raise();
    }
}

void setAccessibleChecked(QWidget* control, bool checked)
{
    if (!control)
        return;
    const QVariant before = control->property(kCheckedProperty);
    // Stored before the event goes out, because a client may ask for the state as soon as it hears
    // of the change.
    control->setProperty(kCheckedProperty, checked);
    // The first call only sets the starting state and is not announced: true, true, false sends
    // one event, at the last call.
    if (before.isValid() && before.toBool() != checked) {
        // These bits say which states changed, not their new values. Both are set because the role
        // decides whether the value is read as checked or as selected.
        QAccessible::State changed;
        changed.checked = true;
        changed.selected = true;
        QAccessibleStateChangeEvent event(control, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void labelIcon(QWidget* control, std::function<QString()> label)
{
    if (control && label)
        new FollowedText(control, std::move(label), true);
}

void nameByText(QWidget* control, std::function<QString()> name)
{
    if (control && name)
        new FollowedText(control, std::move(name), false);
}

void installKitAccessibility()
{
    // Runs once, at the first call, however many follow. The application object must exist by
    // then, since KitRules is attached to it and the attempt is not repeated.
    static const bool installed = [] {
        QAccessible::installFactory(kitFactory);
        if (auto* app = QCoreApplication::instance())
            app->installEventFilter(new KitRules(app));
        return true;
    }();
    (void)installed;
}

QString paintedText(QWidget* widget)
{
    if (!widget)
        return {};
    TextRecorder recorder(widget->size());
    // An effect (a shadow) paints the widget into a picture first, out of
    // the recorder's sight.
    QGraphicsEffect* effect = widget->graphicsEffect();
    const bool effectOn = effect && effect->isEnabled();
    if (effectOn)
        effect->setEnabled(false);
    // Empty flags leave out DrawChildren, so only the widget's own paintEvent is recorded, and the
    // default background is not drawn.
    widget->render(&recorder, QPoint(), QRegion(), QWidget::RenderFlags());
    if (effectOn)
        effect->setEnabled(true);
    return recorder.texts().join(u' ');
}

void exposeListRows(QWidget* list, ListRows rows)
{
    if (!list)
        return;
    // Comes first so that kitFactory is in place when the list is next asked about.
    installKitAccessibility();
    // The old source has to go before the new one is added, because they are found by name and
    // only one may answer to it.
    delete rowsSourceOf(list);
    new RowsSource(std::move(rows), list);
    // An interface the tree made before (as its rows were added) is of a
    // plain widget: the next question makes the list's.
    if (QAccessibleInterface* before = QAccessible::queryAccessibleInterface(list))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(before));
}

void setAccessibleRoleOf(QWidget* widget, QAccessible::Role role)
{
    if (!widget)
        return;
    installKitAccessibility();
    // A Qv2Hover keeps its role itself: its interface asks the control and does not look at the
    // property.
    if (auto* kit = qobject_cast<Qv2Hover*>(widget))
        kit->setAccessibleRole(role);
    else
        widget->setProperty(kRoleProperty, int(role));
}

void nameByLabel(QLabel* label, QWidget* control)
{
    if (!label || !control)
        return;
    // An editor made of parts: its text fields are what the label names.
    QList<QWidget*> fields;
    if (isTextField(control))
        fields << control;
    else
        for (QWidget* part : control->findChildren<QWidget*>())
            if (isTextField(part))
                fields << part;
    // With no text field in it, the control itself takes the name and the buddy.
    if (fields.isEmpty())
        fields << control;
    // A label has room for one buddy, so the first field gets it; the others are tied to the label
    // by their names alone.
    label->setBuddy(fields.front());
    for (QWidget* field : fields) {
        // Takes back the mark of a name from the hint; otherwise KitRules would put the
        // placeholder back over the label's text at the next paint.
        field->setProperty(kHintNameProperty, false);
        field->setAccessibleName(label->text());
    }
}

void exposePaintedOptions(QWidget* control, std::function<std::vector<PaintedOption>()> options)
{
    if (!control)
        return;
    installKitAccessibility();
    // Deleting the old source also removes its event filter; with two left on the control, a key
    // the newer one passes on could still be answered with the old options.
    delete optionSourceOf(control);
    new OptionSource(std::move(options), control);
}

} // namespace orv
