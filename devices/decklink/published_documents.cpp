// The documents the device thread publishes with the device list, and the
// readers' side of them: copies handed out under the registry's lock,
// never a call into the driver.
#include "devices/decklink/device_documents.h"

#include "devices/decklink/decklink_devices.h"
#include "devices/decklink/device_notices.h"
#include "devices/decklink/device_registry.h"

#include <QObject>
#include <nlohmann/json.hpp>

namespace kvn::decklink {

namespace {

// A copy that may be shown: the device has a driver object and the driver answers.
std::optional<DocumentCopy> servable(const DeviceInfo& device)
{
    if (!device.device || !driverResponsive())
        return std::nullopt;
    return publishedDocuments(device.key);
}

// The record without its driver object: its documents hold only its own fields.
DeviceInfo withoutDriver(const DeviceInfo& device)
{
    DeviceInfo bare = device;
    bare.device = {};
    return bare;
}

}  // namespace

DocumentCopy readDocuments(const DeviceInfo& device)
{
    DocumentCopy copy;
    copy.description = std::make_shared<const nlohmann::json>(deviceJson(device));
    copy.status = std::make_shared<const nlohmann::json>(statusJson(device));
    return copy;
}

void requestDocuments() { programRegistry().requestDocuments(); }

std::optional<DocumentCopy> publishedDocuments(const QString& key) { return programRegistry().documents(key); }

nlohmann::json publishedDescription(const DeviceInfo& device)
{
    if (const std::optional<DocumentCopy> copy = servable(device); copy && copy->description)
        return *copy->description;
    return deviceJson(withoutDriver(device));
}

nlohmann::json publishedStatus(const DeviceInfo& device)
{
    const std::optional<DocumentCopy> copy = servable(device);
    nlohmann::json status = copy && copy->status ? *copy->status : statusJson(withoutDriver(device));
    status["user"] = deviceUsage(device.key).toStdString();
    return status;
}

QString publishedState(const QString& key)
{
    if (!driverResponsive())
        return {};
    const std::optional<DocumentCopy> copy = publishedDocuments(key);
    if (!copy || !copy->status)
        return {};
    const auto state = copy->status->find("state");
    return state != copy->status->end() && state->is_string() ? QString::fromStdString(state->get<std::string>())
                                                              : QString();
}

void documentsChanged(QObject* context, std::function<void()> notice)
{
    QObject::connect(&DeviceNotices::instance(), &DeviceNotices::documentsChanged, context, std::move(notice),
                     Qt::QueuedConnection);
}

}  // namespace kvn::decklink
