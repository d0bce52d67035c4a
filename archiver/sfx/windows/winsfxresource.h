/* Resource identifiers of the Windows self-extractor (winsfx.rc and C). */
#define IDI_SFX 1
#define IDD_EXTRACT 100
#define IDD_OVERWRITE 101
#define IDC_FOLDER 1000
#define IDC_BROWSE 1001
#define IDC_PASSWORD_LABEL 1002
#define IDC_PASSWORD 1003
#define IDC_PROGRESS 1004
#define IDC_STATUS 1005
#define IDC_QUESTION 1010
#define IDC_YES_ALL 1011
#define IDC_NO_ALL 1012
