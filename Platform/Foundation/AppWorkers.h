#pragma once
#include <QThreadPool>
#include <atomic>
#include <functional>

// Worker threads for work the application can drop (reading and decoding pictures) that never
// outlive it. As the application goes down (the end of its event loop, or its object's teardown,
// whichever comes first, and always before any library's globals go) every pool stops: tasks
// not begun are dropped, tasks begun are waited for, and nothing starts from then on. A task
// that has not begun its costly part asks stopping() and skips it.
class AppWorkers
{
public:
    explicit AppWorkers(int threads);
    AppWorkers(const AppWorkers &) = delete;
    AppWorkers &operator=(const AppWorkers &) = delete;
    ~AppWorkers();

    // Runs `task` on a worker; false (and nothing runs) once the application is going down.
    bool start(std::function<void()> task);
    // Whether the application is going down (any thread may ask).
    static bool stopping();
    // Waits until no task of this pool runs or waits.
    void waitForDone();

    // Stops every pool now: what waits is dropped, what runs is waited for. Called by itself as
    // the application goes down.
    static void stopAll();

    // Tests: `observer(true)` runs on the worker as each task begins and `observer(false)` as it
    // ends, so a test can hold a task where it begins.
    static void setTaskObserverForTests(std::function<void(bool begins)> observer);

private:
    QThreadPool m_pool;
};
