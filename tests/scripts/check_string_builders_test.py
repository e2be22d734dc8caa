#!/usr/bin/env python3
"""What scripts/check_string_builders refuses and what it lets through."""
import importlib.machinery
import importlib.util
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
path = os.path.join(here, '..', '..', 'scripts', 'check_string_builders')
loader = importlib.machinery.SourceFileLoader('check_string_builders', path)
spec = importlib.util.spec_from_loader(loader.name, loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)

REFUSED = [
    'const auto service = QStringLiteral("orvessa-it-") + QUuid::createUuid().toString();',
    'auto path = folder + QLatin1String("/gone.log");',
    'const auto& label = tr("Visit") % u\' \' % number;',
    'void f(const QString& folder) { auto p = folder + sub; }',
    'auto title = QStringLiteral("%1").arg(n) + suffix;',
    'auto make = [](const QString& a) { return a + QStringLiteral("!"); };',
    'auto joined(const QString& a) { return a + QStringLiteral("!"); }',
]
ALLOWED = [
    'const QString service = QStringLiteral("orvessa-it-") + QUuid::createUuid().toString();',
    'auto n = count + 1;',
    'auto s = std::string(3, \'[\') + inner;',
    'auto same = name == QStringLiteral("a") + b;',
    'auto pick = flag ? QStringLiteral("a") + b : c;',
    'auto r = make(QStringLiteral(":/flags/") + key);',
    'auto make = [](const QString& a) -> QString { return a + QStringLiteral("!"); };',
    'auto ok = [&] { return service.countOf(QStringLiteral("GET")) == round + 1; };',
    '// auto x = QStringLiteral("a") + b;',
    'const char* text = "auto x = QStringLiteral(a) + b;";',
    'auto total = 1\'000 + extra;',
]

failures = []
for snippet in REFUSED:
    if not check.check(snippet, 'case.cpp'):
        failures.append('not refused: ' + snippet)
for snippet in ALLOWED:
    found = check.check(snippet, 'case.cpp')
    if found:
        failures.append('refused: ' + snippet + ' -> ' + '; '.join(found))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
