/*
 * Follows a user password from hashing and verifying to the table column that stores it, and
 * checks the generated passwords on the way. Hashes are salted Argon2 texts, so two of them cannot
 * be compared: a password is checked through VerifyUserPassword.
 */
#include "foundation/UserPasswords.h"

#include "foundation/Schemas.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(UserPasswords, TheStoredTextIsASaltedHashNotThePassword)
{
    const QString hash = HashUserPassword("s3cret pass");
    EXPECT_FALSE(hash.contains("s3cret"));
    EXPECT_TRUE(hash.startsWith("$argon2id$"));
    EXPECT_LE(hash.size(), UserPasswordHashMaxLength());
    // A fresh salt each time: the same password gives another text.
    EXPECT_NE(HashUserPassword("s3cret pass"), hash);
}

TEST(UserPasswords, OnlyTheRightPasswordVerifies)
{
    const QString hash = HashUserPassword(QString::fromUtf8("pässwörd"));
    EXPECT_TRUE(VerifyUserPassword(hash, QString::fromUtf8("pässwörd")));
    EXPECT_FALSE(VerifyUserPassword(hash, QString::fromUtf8("passwörd")));
    EXPECT_FALSE(VerifyUserPassword(hash, QString()));
    // The trailing space counts: a password is not trimmed before it is compared.
    EXPECT_FALSE(VerifyUserPassword(hash, QString::fromUtf8("pässwörd ")));
}

TEST(UserPasswords, TextsThatAreNoHashNeverVerify)
{
    EXPECT_FALSE(VerifyUserPassword(QString(), QString()));
    EXPECT_FALSE(VerifyUserPassword("secret", "secret"));
    const QString hash = HashUserPassword("secret");
    // The cut text still begins like a real hash, so a check of the prefix alone would not be
    // enough.
    EXPECT_FALSE(VerifyUserPassword(hash.left(hash.size() - 5), "secret"));
}

TEST(UserPasswords, RandomPasswordsAreLongAndDiffer)
{
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString p = MakeRandomPassword();
        EXPECT_EQ(p.size(), 16);
        for (QChar c : p)
            EXPECT_TRUE(c.isLetterOrNumber());
        seen.insert(p);
    }
    EXPECT_EQ(seen.size(), 20);
    // A request for 3 characters gives 8: lengths that are too short are raised.
    EXPECT_EQ(MakeRandomPassword(3).size(), 8);
}

TEST(UserPasswords, TheUsersTableHoldsTheWholeHash)
{
    const TableSchema *control = findSchema(SchemaGroup::Root, "Control.db");
    ASSERT_NE(control, nullptr);
    const orv::db::TableDef def = currentLayout(SchemaGroup::Root, *control);
    const int i = def.fieldIndex("Password");
    ASSERT_GE(i, 0);
    // A narrower column would cut the hash, and a cut hash locks the user out because it never
    // verifies.
    EXPECT_GE(def.fields[i].size, UserPasswordHashMaxLength());
}
