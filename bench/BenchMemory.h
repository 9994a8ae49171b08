#pragma once

#include <QtGlobal>

#include <fstream>
#include <string>

// Resident memory in KiB from /proc/self/status ("VmRSS", "VmHWM").
inline qint64 StatusKiB(const char* pszField)
{
    std::ifstream status("/proc/self/status");
    std::string strLine;
    const std::string strField = std::string(pszField) + ":";
    while (std::getline(status, strLine)) {
        if (strLine.rfind(strField, 0) == 0)
            return std::stoll(strLine.substr(strField.size()));
    }
    return -1;
}

// Resets the peak resident size to the current one; false where the kernel does not allow it.
inline bool ResetPeak()
{
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return clearRefs.good();
}

// The peak resident memory added since the meter was made; -1 where the peak cannot be reset.
struct PeakMeter {
    bool bValid = ResetPeak();
    qint64 nBaseKiB = StatusKiB("VmRSS");
    qint64 ExtraBytes() const { return bValid ? (StatusKiB("VmHWM") - nBaseKiB) * 1024 : -1; }
    double ExtraMiB() const { return bValid ? double(StatusKiB("VmHWM") - nBaseKiB) / 1024 : -1; }
};
