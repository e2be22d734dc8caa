#pragma once
// Coroutine conventions: every asynchronous operation returns QCoro::Task<T>.
// Tasks start eagerly; a QObject that awaits must check it is still alive
// (QPointer) after every co_await before touching its members.
#include <QCoroTask>
#include <QPointer>
