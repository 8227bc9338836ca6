#pragma once
// The claim's phone book rows that the printed page header reads (carrier, adjusting
// company, adjuster).

#include "foundation/tests/ClaimFixture.h"

namespace orv::test {

inline void addHeaderPhoneBook(const QString &claimDir)
{
    orv::db::Table pb(claimDir, "LOCALPB.DB");
    pb.open();
    addRow(pb, {{"Carrier", true}, {"Company", "Test Mutual"}});
    addRow(pb, {{"AdjCompany", true}, {"Company", "Test Adjusting"}});
    addRow(pb, {{"Adjuster", true}, {"First Name", "Pat"}, {"Last Name", "Example"}});
}

} // namespace orv::test
