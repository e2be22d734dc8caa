#!/usr/bin/env python3
"""scripts/check_layers over a small tree: a sound one passes, each planted
break fails with its file, line and rule, and the allow list only shrinks."""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(here, '..', '..', 'scripts', 'check_layers')

SOUND = {
    'src/features/a/CMakeLists.txt': '''
orv_library(orv_features_a_domain SOURCES domain/entities/thing.h DEPS orv_core_error)
orv_library(orv_features_a_data SOURCES data/models/thing_model.h DEPS orv_features_a_domain orv_core_network)
orv_library(orv_features_a_entry SOURCES presentation/entry/thing_cubit.h DEPS orv_features_a_domain)
orv_library(orv_features_a_presentation
    SOURCES presentation/state/thing_bloc.h presentation/widgets/thing_card.h
            presentation/pages/thing_page.h
    DEPS orv_features_a_domain orv_core_widgets
    WIDGETS)
orv_library(orv_features_a SOURCES a_registration.h a_registration.cpp
    DEPS orv_features_a_presentation orv_features_a_data)
''',
    'src/features/a/a_registration.h': '#pragma once\n',
    'src/features/a/a_registration.cpp': '#include "features/a/data/models/thing_model.h"\n',
    'src/features/a/domain/entities/thing.h': '#pragma once\n#include <QString>\n#include "core/error/failure.h"\n',
    'src/features/a/data/models/thing_model.h': '#include "features/a/domain/entities/thing.h"\n',
    'src/features/a/presentation/entry/thing_cubit.h': '#include "features/a/domain/entities/thing.h"\n',
    'src/features/a/presentation/state/thing_bloc.h': '#include "features/a/domain/entities/thing.h"\n',
    'src/features/a/presentation/widgets/thing_card.h': '#include <QWidget>\n',
    'src/features/a/presentation/pages/thing_page.h': '#include "features/a/presentation/state/thing_bloc.h"\n',
    'src/features/b/CMakeLists.txt': '''
orv_library(orv_features_b_presentation
    SOURCES presentation/widgets/other.cpp
    DEPS orv_features_a_domain orv_features_a_entry
    WIDGETS)
''',
    'src/features/b/presentation/widgets/other.cpp':
        '#include "features/a/domain/entities/thing.h"\n#include "features/a/presentation/entry/thing_cubit.h"\n',
    'src/app/CMakeLists.txt': 'orv_library(orv_app SOURCES wiring.cpp\n'
                              '    DEPS orv_core_di orv_features_a orv_features_a_domain orv_features_a_entry\n'
                              '    WIDGETS)\n',
    'src/core/time/clock.h': 'Clock& clock = SystemClock::instance();\n',
    'src/core/widgets/view.h': '// void f(Clock& c = SystemClock::instance());\n',
}

# (what is planted, the line the check prints)
BREAKS = [
    ({'src/features/b/presentation/widgets/other.cpp': '\n#include "features/a/presentation/widgets/thing_card.h"\n'},
     'src/features/b/presentation/widgets/other.cpp:2: includes features/a/presentation/widgets/thing_card.h, '
     'outside the published domain and entry of a'),
    ({'src/features/a/domain/entities/thing.h': '#include <QWidget>\n'},
     'src/features/a/domain/entities/thing.h:1: domain includes QWidget (QtWidgets)'),
    ({'src/features/a/domain/entities/thing.h': '#include "features/a/presentation/state/thing_bloc.h"\n'},
     'src/features/a/domain/entities/thing.h:1: domain includes features/a/presentation/state/thing_bloc.h, '
     'of another layer'),
    ({'src/features/a/domain/entities/thing.h': '#pragma once\n#include "core/network/http_client.h"\n'},
     'src/features/a/domain/entities/thing.h:2: domain includes core/network/http_client.h'),
    ({'src/core/widgets/view.h': '#include "features/a/presentation/entry/thing_cubit.h"\n'},
     'src/core/widgets/view.h:1: core includes features/a/presentation/entry/thing_cubit.h'),
    ({'src/clinical_data/store/snapshot_store.cpp': '#include "core/clinical/sync/clinical_sync.h"\n'},
     'src/clinical_data/store/snapshot_store.cpp:1: the clinical data engine includes '
     'core/clinical/sync/clinical_sync.h, which builds on it'),
    ({'src/app/wiring.cpp': '#include "features/a/a_registration.h"\n#include "features/a/presentation/entry/thing_cubit.h"\n'
                            '#include "features/a/presentation/pages/thing_page.h"\n'},
     'src/app/wiring.cpp:3: app includes features/a/presentation/pages/thing_page.h, '
     'past the registration, domain and entry of a'),
    ({'src/features/b/CMakeLists.txt': 'orv_library(orv_features_b_presentation SOURCES presentation/widgets/other.cpp\n'
                                       '    DEPS orv_features_a_domain\n         orv_features_a_presentation)\n'},
     'src/features/b/CMakeLists.txt:3: orv_features_b_presentation links orv_features_a_presentation, '
     'the presentation of a'),
    ({'src/app/CMakeLists.txt': 'orv_library(orv_app SOURCES wiring.cpp\n'
                                '    DEPS orv_features_a\n         orv_features_a_presentation)\n'},
     'src/app/CMakeLists.txt:3: orv_app links orv_features_a_presentation, the presentation of a'),
    ({'src/core/widgets/view.h': 'struct View {\n    void show(TimerSource& t = QtTimerSource::instance());\n};\n'},
     'src/core/widgets/view.h:2: default argument reaches for QtTimerSource::instance()'),
    ({'src/core/widgets/view.h': 'struct View {\n    RandomSource* random{&SecureRandom::instance()};\n};\n'},
     'src/core/widgets/view.h:2: default member reaches for SecureRandom::instance()'),
    ({'src/features/a/presentation/state/thing_bloc.h': '#pragma once\n#include "features/a/data/models/thing_model.h"\n'},
     'src/features/a/presentation/state/thing_bloc.h:2: presentation includes '
     'features/a/data/models/thing_model.h, of its own data'),
    ({'src/features/a/presentation/windows/thing_page.h': '\n'},
     'src/features/a/presentation/windows:1: folder "windows" is none of entry, state, widgets, pages, print'),
    ({'src/features/a/shared/thing.h': '\n'},
     'src/features/a/shared:1: folder "shared" is none of domain, data, presentation'),
    ({'src/features/a/data/thing_service.h': '\n'},
     'src/features/a/data/thing_service.h:1: file outside the folders of data'),
    ({'src/features/a/thing_helpers.h': '\n'},
     "src/features/a/thing_helpers.h:1: file at the feature's top is neither CMakeLists.txt nor a registration"),
    ({'src/features/a/CMakeLists.txt': SOUND['src/features/a/CMakeLists.txt'].replace(
        'a_registration.cpp\n', 'a_registration.cpp\n            presentation/widgets/thing_card.h\n')},
     'src/features/a/CMakeLists.txt:11: orv_features_a (the registration) holds presentation/widgets/thing_card.h'),
    ({'src/features/a/CMakeLists.txt': SOUND['src/features/a/CMakeLists.txt'].replace(
        'presentation/pages/thing_page.h', 'presentation/pages/thing_page.h a_registration.h')},
     'src/features/a/CMakeLists.txt:7: orv_features_a_presentation holds a_registration.h, '
     'which belongs to orv_features_a'),
]


def plant(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)


def run(files, allow=None):
    with tempfile.TemporaryDirectory() as root:
        plant(root, {**SOUND, **files})
        if allow is not None:
            plant(root, {'scripts/check_layers.allow': allow})
        done = subprocess.run([sys.executable, CHECK], env={**os.environ, 'ORV_LAYERS_ROOT': root},
                              capture_output=True, text=True)
        return done.returncode, done.stdout.splitlines()


failures = []
code, out = run({})
if code != 0 or out:
    failures.append(f'sound tree refused ({code}): {out}')
for files, expected in BREAKS:
    code, out = run(files)
    if code != 1 or out != [expected]:
        failures.append(f'expected ["{expected}"], got ({code}) {out}')

# A listed break passes; a listed one that no longer occurs fails.
planted, line = BREAKS[0]
listed = line.split(':', 2)
code, out = run(planted, allow=f'# known\n{listed[0]}:{listed[2]}\n')
if code != 0 or out:
    failures.append(f'listed break refused ({code}): {out}')
code, out = run({}, allow=f'{listed[0]}:{listed[2]}\n')
if code != 1 or len(out) != 1 or 'no longer occurs' not in out[0]:
    failures.append(f'stale allow entry passed ({code}): {out}')

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
