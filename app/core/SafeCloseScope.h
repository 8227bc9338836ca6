#pragma once
// A table that is closed however the routine that opened it ends.

#include "foundation/SafeOps.h"

// Safe-closes the dataset when the scope ends (a failure has shown its message).
class SafeCloseScope {
public:
    explicit SafeCloseScope(orv::db::DataSet *dataSet) : m_dataSet(dataSet) {}
    ~SafeCloseScope() { SafeClose(m_dataSet, 999); }
    SafeCloseScope(const SafeCloseScope &) = delete;
    SafeCloseScope &operator=(const SafeCloseScope &) = delete;

private:
    orv::db::DataSet *m_dataSet;
};
