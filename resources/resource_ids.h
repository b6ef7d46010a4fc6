/* Numeric ids of the resources of installhelper.dll. Included by C++ code and by
 * installhelper.rc, so it holds only preprocessor definitions. */
#ifndef INSTALLHELPER_RESOURCE_IDS_H
#define INSTALLHELPER_RESOURCE_IDS_H

#define IDD_FILE_DOWNLOAD 124 /* the "File Download" dialog template */
#define IDR_DOWNLOAD_CLIP 126 /* the AVI clip played while downloading */

/* Controls of the "File Download" dialog. */
#define IDC_ANIMATE 1000
#define IDC_STATUS 1001
#define IDC_BANNER 1002
#define IDC_PROGRESS 1003
#define IDC_TIME_LEFT 1004
#define IDC_RATE 1005

#endif
