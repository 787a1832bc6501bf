// The host contract table: every method parses as a signature the bridge knows,
// and no method stands in it twice.
#include "bridge/HostMethods.h"
#include "bridge/Signature.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

TEST(HostMethods, EverySignatureParsesAndNoMethodIsListedTwice) {
    std::set<std::tuple<std::string, std::string, std::string>> seen;
    for (const bridge::HostMethod& m : bridge::host::ALL) {
        EXPECT_TRUE(bridge::Signature::parse(m.signature)) << m.name << " " << m.signature;
        EXPECT_TRUE(seen.emplace(m.classPath, m.name, m.signature).second) << m.name << " " << m.signature;
    }
    EXPECT_EQ(seen.size(), 34u);
}
