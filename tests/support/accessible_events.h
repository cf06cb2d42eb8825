#pragma once

#include <QAccessible>
#include <QList>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>

// The events sent to the accessibility system while one is alive. Without a screen reader the
// system is inactive and drops every event, so it is switched on meanwhile, as a screen reader
// that starts would. A test that uses it links Qt6::GuiPrivate.
struct AccessibleEvents
{
    struct Event
    {
        QObject *object;
        QAccessible::Event type;
        bool checkedChanged;
    };
    static inline QList<Event> seen;
    QPlatformAccessibility *platform =
        QGuiApplicationPrivate::platformIntegration()->accessibility();
    const bool wasActive = platform->isActive();
    QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&note);

    AccessibleEvents()
    {
        seen.clear();
        platform->setActive(true);
    }
    ~AccessibleEvents()
    {
        QAccessible::installUpdateHandler(previous);
        platform->setActive(wasActive);
    }
    AccessibleEvents(const AccessibleEvents &) = delete;
    AccessibleEvents &operator=(const AccessibleEvents &) = delete;

    static void note(QAccessibleEvent *event)
    {
        const bool checked =
            event->type() == QAccessible::StateChanged &&
            static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().checked;
        seen.append({event->object(), event->type(), checked});
    }

    int count(QObject *object, QAccessible::Event type) const
    {
        return int(std::count_if(seen.begin(), seen.end(), [&](const Event &event) {
            return event.object == object && event.type == type;
        }));
    }
    // How often the object was said to change its checked state.
    int checkedChanges(QObject *object) const
    {
        return int(std::count_if(seen.begin(), seen.end(), [&](const Event &event) {
            return event.object == object && event.checkedChanged;
        }));
    }
};
