#ifndef QUINTAREL_MESSAGES_H
#define QUINTAREL_MESSAGES_H

// Messages for users pass through R's translation machinery in the domain
// "quintarel", whose catalogues R binds when it loads the package. Each is a
// whole sentence, its values given by tfm::format(), so that po/ shows the
// translators every sentence as it is read. Included after Rcpp.h, whose
// placeholder Rcpp::_ is no call and is left alone by the macro.
#include <Rcpp.h>

#ifdef ENABLE_NLS
#include <libintl.h>
#define _(String) dgettext("quintarel", String)
#else
#define _(String) (String)
#define dngettext(Domain, One, Many, N) ((N) == 1 ? (One) : (Many))
#endif

#endif  // QUINTAREL_MESSAGES_H
