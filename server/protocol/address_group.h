#pragma once

#include <string>
#include <string_view>

namespace yomiban::hall {

// What one device's share of the server is counted under, from an address as
// the server writes it: an IPv4 address is itself, but an IPv6 address counts
// by its /64 ("2001:db8:0:1::/64"), since a host on such a network picks any
// address in it and could otherwise take a fresh share for every try. An
// IPv4 address written as IPv6 ("::ffff:10.0.0.2") is the IPv4 address; a
// zone ("%wlan0") is left out; anything that is no address is itself.
std::string addressGroup(std::string_view address);

} // namespace yomiban::hall
