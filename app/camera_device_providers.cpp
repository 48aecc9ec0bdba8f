/*
 * Keeps two process-wide lists: the providers, and the listeners that devicesChanged calls while
 * their context lives.
 */
#include "app/camera_device_providers.h"

#include <QObject>
#include <QPointer>

namespace kvn {

namespace {

struct Listener {
    QPointer<QObject> context;
    std::function<void()> call;
};

std::vector<Listener>& listeners()
{
    static std::vector<Listener> list;
    return list;
}

}  // namespace

std::vector<CameraDeviceRegistry::Provider>& CameraDeviceRegistry::providers()
{
    static std::vector<Provider> list;
    return list;
}

void CameraDeviceRegistry::add(Provider provider) { providers().push_back(std::move(provider)); }

void CameraDeviceRegistry::devicesChanged()
{
    std::vector<Listener>& list = listeners();
    // An entry whose context has died stays in the list until this runs.
    std::erase_if(list, [](const Listener& listener) { return !listener.context; });
    // Growing the live list inside the loop would invalidate its iterators; a listener added
    // meanwhile is first called on the next change.
    const std::vector<Listener> now = list;  // a listener may add listeners
    // Checked again per call: an earlier listener may have deleted this context.
    for (const Listener& listener : now)
        if (listener.context)
            listener.call();
}

void CameraDeviceRegistry::onDevicesChanged(QObject* context, std::function<void()> listener)
{
    listeners().push_back({context, std::move(listener)});
}

}  // namespace kvn
