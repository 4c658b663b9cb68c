#pragma once

#include <QString>

// The symlink --link places to the device. It is removed again on
// destruction, but only while it still points at our device: a path someone
// else has taken over is left alone.
class DeviceLink
{
public:
    DeviceLink() = default;
    DeviceLink(const DeviceLink &) = delete;
    DeviceLink &operator=(const DeviceLink &) = delete;
    ~DeviceLink();

    // Replaces an old symlink at `path`; refuses anything else standing there.
    bool place(const QString &path, const QString &target, QString *error);

private:
    QString m_path;
    QString m_target;
};
