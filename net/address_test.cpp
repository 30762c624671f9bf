#include "net/https_get.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

namespace cambrel::net {
namespace {

TEST(PublicAddress, OnlyTheInternetsOwnRangesCount) {
  struct {
    const char* address;
    bool isPublic;
  } cases[] = {
      {"93.184.216.34", true},   {"8.8.8.8", true},        {"2606:4700::1111", true}, {"::ffff:93.184.216.34", true},
      {"127.0.0.1", false},      {"127.8.9.10", false},    {"10.1.2.3", false},       {"172.16.0.1", false},
      {"172.31.255.255", false}, {"172.32.0.1", true},     {"192.168.1.1", false},    {"169.254.169.254", false},
      {"100.64.0.1", false},     {"0.0.0.0", false},       {"224.0.0.1", false},      {"255.255.255.255", false},
      {"::1", false},            {"::", false},            {"fe80::1", false},        {"fd00::1", false},
      {"ff02::1", false},        {"::ffff:127.0.0.1", false}, {"::ffff:10.0.0.1", false}, {"64:ff9b::a00:1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // sockaddr_storage has room and alignment for either family.
    sockaddr_storage storage{};
    if (inet_pton(AF_INET, c.address, &reinterpret_cast<sockaddr_in*>(&storage)->sin_addr) == 1) {
      // inet_pton fills in only the address bytes; isPublicAddress picks its branch by the family.
      storage.ss_family = AF_INET;
    } else {
      // A literal that neither parser takes stops the test.
      ASSERT_EQ(inet_pton(AF_INET6, c.address, &reinterpret_cast<sockaddr_in6*>(&storage)->sin6_addr), 1);
      storage.ss_family = AF_INET6;
    }
    EXPECT_EQ(isPublicAddress(reinterpret_cast<const sockaddr*>(&storage)), c.isPublic);
  }
}

}  // namespace
}  // namespace cambrel::net
