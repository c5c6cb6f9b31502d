#pragma once

#include "link/BridgeLibrary.h"

#include <map>
#include <memory>

// A bridge backend's open devices by handle. Handles count up from 1 and are never given twice, so a
// handle kept after its Close is refused rather than reaching a device opened later.
template <typename Device> class OpenDevices
{
public:
    SiHandle add(std::unique_ptr<Device> device)
    {
        const SiHandle handle = m_next++;
        m_devices.emplace(handle, std::move(device));
        return handle;
    }
    // Null when the handle is not open.
    Device* find(SiHandle handle) const
    {
        const auto it = m_devices.find(handle);
        return it == m_devices.end() ? nullptr : it->second.get();
    }
    // Takes the device out; null when the handle is not open.
    std::unique_ptr<Device> take(SiHandle handle)
    {
        auto node = m_devices.extract(handle);
        return node.empty() ? nullptr : std::move(node.mapped());
    }
    // Takes out the device opened first; null when none is open.
    std::unique_ptr<Device> takeAny() { return m_devices.empty() ? nullptr : take(m_devices.begin()->first); }
    bool empty() const { return m_devices.empty(); }

    // Handle and device pairs, in the order of opening.
    auto begin() const { return m_devices.begin(); }
    auto end() const { return m_devices.end(); }

private:
    std::map<SiHandle, std::unique_ptr<Device>> m_devices;
    SiHandle m_next = 1;
};
