#pragma once

// Lives in the demo's own library, which the loader finds only through ./Corvelane.
const char *greeting();
