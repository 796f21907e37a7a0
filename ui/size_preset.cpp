#include "size_preset.h"

namespace yomiban {

const SizePreset preset800 = {
    .windowWidth = 9945,
    .windowHeight = 8610,
    .imageHeight = 7680,
    .imageWidth = 7545,
    .lefts = {{{"Label2", 7680},
               {"txtCount", 8040},
               {"Label1", 7800},
               {"cmdTest", 7800},
               {"Text1", 8760},
               {"HScroll1", 7800},
               {"cmdStart", 7800},
               {"cmdShuffle", 7800},
               {"cmdNext", 7800},
               {"cmdAgain", 7800}}},
};

const SizePreset preset1024 = {
    .windowWidth = 13250,
    .windowHeight = 11025,
    .imageHeight = 10095,
    .imageWidth = 10825,
    .lefts = {{{"Label2", 10930},
               {"txtCount", 11290},
               {"Label1", 11050},
               {"cmdTest", 11050},
               {"Text1", 12010},
               {"HScroll1", 11050},
               {"cmdStart", 11050},
               {"cmdShuffle", 11050},
               {"cmdNext", 11050},
               {"cmdAgain", 11050}}},
};

} // namespace yomiban
