/*
 * Maps locations to pages and keeps the open ones as a stack whose last entry is the current page.
 * A navigation first resolves its location against the route table and the redirect hook; a
 * failure there travels on as an error in the target's state. The target is then built into a page
 * inside the host, after which the stack, the host, waiting futures and observers are brought up
 * to date and the location signal goes out last. Going and refreshing replace the stack, while
 * pushing and popping change only its top.
 */
#include "core/router/app_router.h"

#include <QLabel>
#include <QUrl>

#include <exception>

namespace orv {
namespace {

// Name, path and page key stay empty here; the key is set when the target enters the stack.
RouteState errorState(const QString& location, const std::any& extra, QString error)
{
    RouteState s;
    s.location = location;
    const auto parsed = parseLocation(location);
    s.matchedLocation = parsed.path;
    s.queryParameters = parsed.query;
    s.extra = extra;
    s.error = std::move(error);
    return s;
}

QWidget* plainErrorPage(const RouteState& state, QWidget* parent)
{
    auto* page = new QLabel(parent);
    page->setObjectName(QStringLiteral("routerErrorPage"));
    page->setTextFormat(Qt::PlainText);
    page->setAlignment(Qt::AlignCenter);
    page->setText(state.location);
    return page;
}

// Keys and values are encoded separately, so a value "x&y" becomes "x%26y" and cannot split the
// query.
QString encodeQuery(const QList<std::pair<QString, QString>>& query)
{
    QStringList pieces;
    for (const auto& [key, value] : query)
        pieces.append(QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'='
                      + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return pieces.join(u'&');
}

} // namespace

// The page pointer reads null once its widget is destroyed, and the type name then falls back to
// "Page".
NavRoute AppRouter::Entry::navRoute() const
{
    NavRoute r;
    if (!state.location.isEmpty())
        r.name = state.location;
    r.typeName = page ? QString::fromLatin1(page->metaObject()->className()) : QStringLiteral("Page");
    return r;
}

AppRouter::AppRouter(RouterConfig config, QObject* parent)
    : QObject(parent),
      redirect_(std::move(config.redirect)),
      redirectLimit_(config.redirectLimit),
      errorBuilder_(std::move(config.errorBuilder)),
      observers_(std::move(config.observers)),
      host_(new RouterHost(config.hostParent))
{
    for (auto& route : config.routes) {
        // The pattern has to read the path before the route is moved into the table.
        RoutePattern pattern(route.path);
        routes_.emplace_back(std::move(pattern), std::move(route));
    }
    host_->setTransitionsEnabled(config.transitions);
    if (config.refreshListenable)
        connect(config.refreshListenable, &ObservableBase::changed, this, &AppRouter::refresh);
    // Comes last, since it needs the table, the hook and the host. Nobody can be connected to the
    // location signal yet; observers from the config do hear of this first page.
    go(config.initialLocation);
}

AppRouter::~AppRouter()
{
    // Finishes every push still waiting, with an empty result. The host pointer is null if the
    // widget is already gone, and the delete then does nothing.
    for (auto& entry : stack_)
        complete(entry, {});
    delete host_.data();
}

void AppRouter::setTransitionsEnabled(bool on)
{
    if (host_)
        host_->setTransitionsEnabled(on);
}

// The first pattern that fits wins, so the order of the configured routes is their priority. The
// target points into the route table, which is filled once in the constructor.
AppRouter::Target AppRouter::match(const QString& location, const std::any& extra) const
{
    const auto parsed = parseLocation(location);
    for (const auto& [pattern, route] : routes_) {
        auto parameters = pattern.match(parsed.path);
        if (!parameters)
            continue;
        Target t;
        t.route = &route;
        t.state.location = location;
        t.state.matchedLocation = parsed.path;
        t.state.name = route.name;
        t.state.path = route.path;
        t.state.pathParameters = std::move(*parameters);
        t.state.queryParameters = parsed.query;
        t.state.extra = extra;
        return t;
    }
    return {errorState(location, extra, QStringLiteral("no route for ") + location), nullptr};
}

AppRouter::Target AppRouter::resolve(const QString& location, const std::any& extra) const
{
    QStringList visited;
    QString current = location;
    int redirects = 0;
    while (true) {
        Target target = match(current, extra);
        if (!redirect_)
            return target;
        std::optional<QString> next;
        try {
            // The hook also sees locations that no route matches, so it can send those elsewhere
            // too.
            next = redirect_(target.state);
        } catch (const std::exception& e) {
            return {errorState(current, extra, QStringLiteral("redirect failed: ") + QString::fromUtf8(e.what())),
                    nullptr};
        }
        if (!next || *next == current)
            return target;
        // Holds each location the hook turned away. With /a to /b and /b back to /a, the second
        // round finds /a here and reports "/a => /b => /a".
        visited.append(current);
        if (visited.contains(*next))
            return {errorState(*next, extra, QStringLiteral("redirect loop: ") + visited.join(QStringLiteral(" => "))
                                                 + QStringLiteral(" => ") + *next),
                    nullptr};
        // With a limit of 5, the sixth redirect ends in the error page.
        if (++redirects > redirectLimit_)
            return {errorState(*next, extra, QStringLiteral("too many redirects: ") + visited.join(QStringLiteral(" => "))),
                    nullptr};
        current = *next;
    }
}

// Writes failures into the target's state, so callers must build first and move the state out
// afterwards. A target without a route goes straight to the error page.
QWidget* AppRouter::build(Target& target) const
{
    QWidget* page = nullptr;
    if (target.route && target.route->builder) {
        try {
            page = target.route->builder(target.state, host_);
        } catch (const std::exception& e) {
            target.state.error = QStringLiteral("page failed: ") + QString::fromUtf8(e.what());
        } catch (...) {
            target.state.error = QStringLiteral("page failed");
        }
        // Covers a builder that returned null without throwing; a message from an exception is
        // kept.
        if (!page && target.state.error.isEmpty())
            target.state.error = QStringLiteral("no page for ") + target.state.location;
    }
    if (!page) {
        target.state.name.clear();
        page = errorBuilder_ ? errorBuilder_(target.state, host_) : nullptr;
        if (!page)
            page = plainErrorPage(target.state, host_);
    }
    return page;
}

// Entries opened by replacing the stack have no promise and are skipped. Taking the promise out
// first makes a second call on the same entry do nothing.
void AppRouter::complete(Entry& entry, std::any result)
{
    if (!entry.result)
        return;
    auto promise = std::exchange(entry.result, nullptr);
    promise->addResult(std::move(result));
    promise->finish();
}

void AppRouter::go(const QString& location, std::any extra)
{
    replaceStack(resolve(location, extra));
}

void AppRouter::refresh()
{
    if (stack_.empty())
        return;
    // A copy, because replacing the stack empties the entry it comes from.
    const RouteState current = stack_.back().state;
    Target target = resolve(current.location, current.extra);
    // The same outcome leaves all pages alone, pushed ones included; a different one replaces the
    // whole stack.
    if (target.state.location == current.location && target.state.error == current.error)
        return;
    replaceStack(std::move(target));
}

void AppRouter::replaceStack(Target target)
{
    // The key leaves out the query, so going from /list?p=1 to /list?p=2 keeps the root page and
    // only swaps its state.
    target.state.pageKey = target.state.matchedLocation;
    std::vector<Entry> old;
    // The stack stays empty until the new root is added, so a builder asking for the location
    // meanwhile gets an empty one.
    old.swap(stack_);

    // Going to the location of the bottom page keeps that page, as a
    // declarative navigator keyed by location does.
    const bool keepRoot = !old.empty() && old.front().page && target.state.error.isEmpty()
                          && old.front().state.error.isEmpty()
                          && old.front().state.pageKey == target.state.pageKey;
    std::optional<NavRoute> kept;
    if (keepRoot) {
        Entry root = std::move(old.front());
        old.erase(old.begin());
        root.state = std::move(target.state);
        QList<QWidget*> discarded;
        for (const auto& e : old)
            discarded.append(e.page);
        // The former top page is handed over as the one leaving, so it must not also be among the
        // discarded ones.
        if (host_ && !old.empty() && old.back().page) {
            discarded.removeLast();
            host_->leave(old.back().page, root.page, discarded);
        } else if (host_) {
            host_->enter(root.page, discarded);
        }
        stack_.push_back(std::move(root));
        kept = stack_.back().navRoute();
    } else {
        Entry entry;
        entry.page = build(target);
        entry.state = std::move(target.state);
        QList<QWidget*> discarded;
        for (const auto& e : old)
            discarded.append(e.page);
        if (host_)
            host_->enter(entry.page, discarded);
        stack_.push_back(std::move(entry));
        const NavRoute pushed = stack_.back().navRoute();
        notify([&](NavigatorObserver& o) { o.didPush(pushed, nullptr); });
    }

    // Removals are reported from the top down. With A kept under B and C, observers hear C over B,
    // then B over A; when the root was replaced, the lowest one has nothing below it.
    for (qsizetype i = qsizetype(old.size()) - 1; i >= 0; --i) {
        complete(old[size_t(i)], {});
        const NavRoute removed = old[size_t(i)].navRoute();
        const std::optional<NavRoute> below = i > 0 ? std::optional(old[size_t(i - 1)].navRoute()) : kept;
        notify([&](NavigatorObserver& o) { o.didRemove(removed, below ? &*below : nullptr); });
    }
    Q_EMIT locationChanged(location());
}

QFuture<std::any> AppRouter::push(const QString& location, std::any extra)
{
    return pushTarget(resolve(location, extra));
}

QFuture<std::any> AppRouter::pushTarget(Target target)
{
    // The counter keeps keys distinct when one location is pushed twice, as in "/item-p1" and
    // "/item-p2".
    target.state.pageKey = target.state.matchedLocation + QStringLiteral("-p") + QString::number(++pushCount_);
    Entry entry;
    entry.page = build(target);
    entry.state = std::move(target.state);
    entry.result = std::make_shared<QPromise<std::any>>();
    entry.result->start();
    auto future = entry.result->future();

    // Read before the new entry is added, while the back of the stack is still the page being
    // covered.
    const std::optional<NavRoute> previous =
        stack_.empty() ? std::nullopt : std::optional(stack_.back().navRoute());
    if (host_)
        host_->enter(entry.page);
    stack_.push_back(std::move(entry));
    const NavRoute pushed = stack_.back().navRoute();
    notify([&](NavigatorObserver& o) { o.didPush(pushed, previous ? &*previous : nullptr); });
    Q_EMIT locationChanged(location());
    return future;
}

bool AppRouter::pop(std::any result)
{
    // The bottom page is never popped; the result is then dropped and the caller gets false.
    if (!canPop())
        return false;
    // The entry leaves the stack before its future is completed, so code waiting on that future
    // already sees the page below as current.
    Entry popped = std::move(stack_.back());
    stack_.pop_back();
    if (host_ && popped.page)
        host_->leave(popped.page, stack_.back().page);
    const NavRoute gone = popped.navRoute();
    const NavRoute top = stack_.back().navRoute();
    complete(popped, std::move(result));
    notify([&](NavigatorObserver& o) { o.didPop(gone, &top); });
    Q_EMIT locationChanged(location());
    return true;
}

std::optional<QString> AppRouter::namedLocation(const QString& name,
                                                const QHash<QString, QString>& pathParameters,
                                                const QList<std::pair<QString, QString>>& query) const
{
    for (const auto& [pattern, route] : routes_) {
        if (route.name != name)
            continue;
        auto path = pattern.fill(pathParameters);
        // A missing parameter ends the search with none; later routes of the same name are not
        // tried.
        if (!path || query.isEmpty())
            return path;
        return *path + u'?' + encodeQuery(query);
    }
    return std::nullopt;
}

// An unknown name or missing parameter yields an error target with an empty location, which is
// then shown like any other page.
AppRouter::Target AppRouter::namedTarget(const QString& name, const QHash<QString, QString>& pathParameters,
                                         const std::any& extra) const
{
    if (const auto location = namedLocation(name, pathParameters))
        return resolve(*location, extra);
    return {errorState(QString(), extra, QStringLiteral("no route named ") + name), nullptr};
}

void AppRouter::goNamed(const QString& name, const QHash<QString, QString>& pathParameters, std::any extra)
{
    replaceStack(namedTarget(name, pathParameters, extra));
}

QFuture<std::any> AppRouter::pushNamed(const QString& name, const QHash<QString, QString>& pathParameters,
                                       std::any extra)
{
    return pushTarget(namedTarget(name, pathParameters, extra));
}

// The reference points into the stack, so it holds only until the next navigation; copy it to keep
// it longer.
const RouteState& AppRouter::state() const
{
    static const RouteState none;
    return stack_.empty() ? none : stack_.back().state;
}

QStringList AppRouter::stackLocations() const
{
    QStringList out;
    for (const auto& e : stack_)
        out.append(e.state.location);
    return out;
}

QWidget* AppRouter::currentPage() const { return stack_.empty() ? nullptr : stack_.back().page.data(); }

// Null and already registered observers are ignored. They are not owned, so one must be removed
// before it is destroyed.
void AppRouter::addObserver(NavigatorObserver* observer)
{
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

// Notifying walks a copy of the list, so a removal made inside a callback counts from the next
// event on.
void AppRouter::removeObserver(NavigatorObserver* observer) { std::erase(observers_, observer); }

} // namespace orv
