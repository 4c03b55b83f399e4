#include "environment/script_class_families.h"

#include "environment/class_descriptors.h"

namespace kv {

namespace {

// Members every control has; rows below add their own.
#define KV_CONTROL                                                                                           \
    "Align:i Position:o Width:f Height:f Visible:b Enabled:b Opacity:f HitTest:b Margins:o Padding:o "       \
    "Anchors:i Tag:i TagString:s TagFloat:f Parent:o RotationAngle:f ClipChildren:b Cursor:i "               \
    "OnClick:e OnDblClick:e OnMouseDown:e OnMouseMove:e OnMouseUp:e OnMouseEnter:e OnMouseLeave:e "          \
    "OnResize:e OnGesture:e OnKeyDown:e OnKeyUp:e OnEnter:e OnExit:e BringToFront() SendToBack() "           \
    "SetFocus() Repaint() AnimateFloat(Name,Value,Duration) AnimateFloatDelay(Name,Value,Duration,Delay) "   \
    "AbsoluteToLocal(P)=o LocalToAbsolute(P)=o"

// The user-interface framework: forms, controls, graphics.
constexpr TClassDescriptor kUserInterface[] = {
    {"TFmxObject", "TComponent",
     "Parent:o ChildrenCount:i Children:o StyleName:s AddObject(AObject) RemoveObject(AObject) "
     "DeleteChildren() FindStyleResource(Name)=o"},
    {"TFmxChildrenList", "TObject", "Count:i Items:o IndexOf(Obj)=i"},
    {"TControl", "TFmxObject", KV_CONTROL},
    {"TStyledControl", "TControl", "StyleLookup:s NeedStyleLookup() ApplyStyleLookup()"},
    {"TPresentedControl", "TStyledControl", ""},
    {"TTextControl", "TPresentedControl",
     "Text:s TextSettings:o StyledSettings:i TextAlign:i VertTextAlign:i WordWrap:b AutoSize:b"},
    {"TCustomButton", "TTextControl", "ModalResult:i StaysPressed:b IsPressed:b GroupName:s"},
    {"TButton", "TCustomButton", "Default:b Cancel:b"},
    {"TLabel", "TTextControl", ""},
    {"TCustomEdit", "TPresentedControl",
     "Text:s TextSettings:o MaxLength:i ReadOnly:b Password:b TextPrompt:s KeyboardType:i FilterChar:s "
     "SelStart:i SelLength:i CaretPosition:i OnChange:e OnChangeTracking:e OnTyping:e SelectAll() "
     "ClearSelection() CopyToClipboard() PasteFromClipboard()"},
    {"TEdit", "TCustomEdit", ""},
    {"TComboEdit", "TCustomEdit", "Items:o ItemIndex:i DropDownCount:i DropDown()"},
    {"TSearchBox", "TEdit", ""},
    {"TMemo", "TPresentedControl",
     "Text:s Lines:o TextSettings:o ReadOnly:b WordWrap:b MaxLength:i CaretPosition:o OnChange:e "
     "OnChangeTracking:e SelectAll() CopyToClipboard() PasteFromClipboard() GoToTextEnd()"},
    {"TCheckBox", "TTextControl", "IsChecked:b GroupName:s OnChange:e"},
    {"TRadioButton", "TTextControl", "IsChecked:b GroupName:s OnChange:e"},
    {"TListBox", "TStyledControl",
     "Items:o ItemIndex:i Count:i Selected:o MultiSelectStyle:i Sorted:b OnChange:e OnItemClick:e Clear() "
     "BeginUpdate() EndUpdate()"},
    {"TGrid", "TStyledControl",
     "RowCount:i ColumnCount:i Row:i Col:i Selected:i ReadOnly:b RowHeight:f Options:i OnCellClick:e "
     "OnCellDblClick:e OnSelectCell:e OnGetValue:e OnSetValue:e ColumnByIndex(Index)=o AddObject(AObject) "
     "ClearColumns()"},
    {"TColumn", "TStyledControl", "Header:s HeaderSettings:o ReadOnly:b Width:f Index:i"},
    {"TListView", "TStyledControl",
     "Items:o ItemIndex:i Selected:o ItemAppearance:o ItemAppearanceObjects:o SearchVisible:b "
     "EditMode:b PullToRefresh:b OnItemClick:e OnChange:e OnPullRefresh:e BeginUpdate() EndUpdate()"},
    {"TListViewItem", "TObject",
     "Text:s Detail:s ButtonText:s Bitmap:o Tag:i TagString:s Index:i Height:i Objects:o Data:o Checked:b"},
    {"TListItemText", "TObject", "Text:s Visible:b Font:o TextColor:i Width:f Height:f PlaceOffset:o"},
    {"TTextObjectAppearance", "TPersistent", "Visible:b Font:o TextColor:i TextAlign:i Width:f Height:f"},
    {"TAppearanceListViewItems", "TObject",
     "Count:i Item:o Add()=o Clear() Delete(Index) BeginUpdate() EndUpdate() IndexOf(Item)=i"},
    {"TShape", "TControl", "Fill:o Stroke:o"},
    {"TCircle", "TShape", ""},
    {"TRectangle", "TShape", "XRadius:f YRadius:f Corners:i Sides:i CornerType:i"},
    {"TLayout", "TControl", ""},
    {"TPanel", "TStyledControl", ""},
    {"TImage", "TControl", "Bitmap:o MultiResBitmap:o WrapMode:i MarginWrapMode:i BitmapMargins:o"},
    {"TTextSettings", "TPersistent",
     "Font:o FontColor:i HorzAlign:i VertAlign:i WordWrap:b Trimming:i Assign(Source)"},
    {"TTouchManager", "TPersistent", "InteractiveGestures:i StandardGestures:i"},
    {"TBitmap", "TPersistent",
     "Width:i Height:i Canvas:o IsEmpty:b BitmapScale:f LoadFromFile(FileName) SaveToFile(FileName) "
     "LoadFromStream(Stream) SaveToStream(Stream) Assign(Source) SetSize(W,H) Clear(Color) "
     "CreateThumbnail(W,H)=o Resize(W,H)"},
    {"TMultiResBitmap", "TPersistent", "Count:i Items:o Add()=o Bitmaps:o Clear()"},
    {"TCanvas", "TPersistent",
     "Fill:o Stroke:o Font:o Width:i Height:i BeginScene()=b EndScene() Clear(Color) "
     "FillRect(R,XR,YR,Corners,Opacity) DrawRect(R,XR,YR,Corners,Opacity) "
     "FillText(R,Text,WW,Opacity,Flags,HA,VA) "
     "DrawLine(P1,P2,Opacity) FillEllipse(R,Opacity) DrawEllipse(R,Opacity) DrawBitmap(B,Src,Dst,Opacity) "
     "TextWidth(Text)=f TextHeight(Text)=f"},
    {"TPathData", "TPersistent", "Data:s Count:i MoveTo(P) LineTo(P) CurveTo(P1,P2,P3) ClosePath() Clear()"},
    {"TBitmapListAnimation", "TFmxObject",
     "AnimationBitmap:o AnimationCount:i AnimationRowCount:i Duration:f Loop:b Enabled:b Start() Stop()"},
    {"TStyleBook", "TFmxObject", "FileName:s UseStyleManager:b LoadFromFile(FileName)"},
    {"TApplication", "TComponent",
     "MainForm:o Title:s Terminated:b ProcessMessages() Terminate() HandleMessage()"},
    {"TCommonCustomForm", "TFmxObject",
     "Caption:s Width:i Height:i Left:i Top:i ClientWidth:i ClientHeight:i Position:i WindowState:i "
     "BorderStyle:i Visible:b Fill:o StyleBook:o Touch:o ModalResult:i OnCreate:e OnDestroy:e OnShow:e "
     "OnHide:e OnClose:e OnCloseQuery:e OnActivate:e OnDeactivate:e OnResize:e OnKeyDown:e OnKeyUp:e "
     "Show() Hide() Close() ShowModal()=i BringToFront() Invalidate()"},
    {"TCustomForm", "TCommonCustomForm", ""},
    {"TForm", "TCustomForm", ""},
    {"TTimer", "TFmxObject", "Enabled:b Interval:i OnTimer:e"},
};

// Data bindings between grids and datasets.
constexpr TClassDescriptor kBindings[] = {
    {"TBindSourceDB", "TComponent", "DataSet:o DataSource:o"},
    {"TBindingsList", "TComponent", "Count:i"},
    {"TLinkGridToDataSource", "TComponent", "DataSource:o GridControl:o Active:b Columns:o"},
};

// Sensors.
constexpr TClassDescriptor kSensors[] = {
    {"TCustomOrientationSensor", "TComponent",
     "Active:b Sensor:o SensorType:i TiltX:f TiltY:f TiltZ:f HeadingX:f HeadingY:f HeadingZ:f "
     "OnSensorChoosing:e OnStateChanged:e"},
    {"TOrientationSensor", "TCustomOrientationSensor", ""},
    {"TCustomMotionSensor", "TComponent",
     "Active:b Sensor:o AccelerationX:f AccelerationY:f AccelerationZ:f Speed:f "
     "OnSensorChoosing:e OnStateChanged:e OnDataChanged:e"},
};

// The component packs: HTTP, SQL Server, the Python bridge, the UI extras.
constexpr TClassDescriptor kPacks[] = {
    {"TIdHTTPRequest", "TPersistent",
     "URL:s Method:s ContentType:s CharSet:s Accept:s UserAgent:s CustomHeaders:o Username:s Password:s"},
    {"TUniConnection", "TComponent",
     "ProviderName:s Server:s Port:i Database:s Username:s Password:s Connected:b LoginPrompt:b "
     "SpecificOptions:o Connect() Disconnect() ExecSQL(Text)"},
    {"TUniQuery", "TDataSet", "Connection:o SQL:o Params:o Execute() ExecSQL() ParamByName(Name)=o"},
    {"TPythonEngine", "TComponent",
     "DllPath:s DllName:s AutoLoad:b IsHandleValid:b ExecString(Code) EvalStringAsStr(Code)=s LoadDll()"},
    {"TUxPageControl", "TStyledControl", "ActivePage:o ActivePageIndex:i Pages:o OnChange:e"},
    {"TUxPageControlPages", "TObject", "Count:i Items:o Add()=o Delete(Index)"},
    {"TUxRadioGroupTitle", "TControl", "Text:s Items:o ItemIndex:i OnChange:e"},
    {"TUxChartSeries", "TPersistent", "Count:i Items:o Add()=o Clear()"},
    {"TUxChartSerie", "TPersistent", "Title:s Color:i Values:o AddPoint(X,Y) Clear()"},
};

// The environment's own classes not built yet.
constexpr TClassDescriptor kEnvironment[] = {
    {"TkvUnit", "TComponent", "UnitName:s CallerFormNameAs:s Run(Form)"},
    {"TkvConsole", "TComponent",
     "ConsoleForm:o SetHeaderText(Text) Text(S) AddException(S) SetLanguageStyle(Style) Show(ReadOnly)"},
    {"TkvRemoteService", "TComponent",
     "ServiceAddress:s SingleToken:s UseCryption:b UseZipCompress:b Execute(Command,Data)=s"},
    {"TkvValue", "TObject", "AsString:s AsInteger:i AsFloat:f AsBoolean:b IsEmpty:b TypeName:s"},
    {"TkvComponentSetup", "TComponent", "Setup(Component,JSON) SetupByName(Form,Name,JSON)"},
    {"TkvProLVPanelObject", "TComponent", "Count:i Add(Panel) Clear() Items(Index)=o"},
    {"TKvUtils", "TComponent", "NewGUID()=s Base64Encode(S)=s Base64Decode(S)=s"},
    {"TkvGameEngine", "TComponent", "Start() Stop()"},
    {"TkvDeviceManager", "TComponent", "DeviceID:s DeviceModel:s"},
    {"TkvETradeServices", "TComponent", "DoOperation(Text)=s"},
    {"TKvArrayInteger", "TObject", "Count:i Add(V)=i Get(I)=i Put(I,V) Clear() Delete(I)"},
    {"TKvArrayString", "TObject", "Count:i Add(V)=i Get(I)=s Put(I,V) Clear() Delete(I)"},
    {"TKvArrayDouble", "TObject", "Count:i Add(V)=i Get(I)=f Put(I,V) Clear() Delete(I)"},
    {"TKvArrayBoolean", "TObject", "Count:i Add(V)=i Get(I)=b Put(I,V) Clear() Delete(I)"},
    {"TKvArraySingle", "TObject", "Count:i Add(V)=i Get(I)=f Put(I,V) Clear() Delete(I)"},
    {"TKvArrayWord", "TObject", "Count:i Add(V)=i Get(I)=i Put(I,V) Clear() Delete(I)"},
    {"TKvArrayExtended", "TObject", "Count:i Add(V)=i Get(I)=f Put(I,V) Clear() Delete(I)"},
};

// The application shell's forms and objects.
constexpr TClassDescriptor kShell[] = {
    {"TFrmKavrenaBasisForm", "TForm", "FormName:s FormGUID:s RegisterEvent(Control,Event,Routine)"},
    {"TBasisControl", "TObject", "Control:o EventName:s RoutineName:s"},
    {"TkvGameForm", "TFrmKavrenaBasisForm", ""},
    {"TkvStyleForm", "TFrmKavrenaBasisForm", ""},
    {"TkvDrawForm", "TFrmKavrenaBasisForm", ""},
    {"TkvPythonEngine", "TComponent", "ExecString(Code) Output:s"},
    {"TkvPythonForm", "TFrmKavrenaBasisForm", ""},
    {"TkvSyntaxForm", "TFrmKavrenaBasisForm", ""},
    {"TFrmKavrenaBasisGuide", "TFrmKavrenaBasisForm", ""},
    {"TkvGuideForm", "TFrmKavrenaBasisGuide", ""},
    {"TKavrenaOS", "TComponent", "OSName:s OSVersion:s"},
};

// The user-interface wrappers.
constexpr TClassDescriptor kControlWrappers[] = {
    {"TKvPageControl", "TControl", "KvTagInt:i KvTagStr:s ActivePage:o ActivePageIndex:i OnChange:e"},
    {"TKvPageControlContainer", "TControl", "KvTagInt:i KvTagStr:s"},
    {"TKvRadioGroup", "TControl", "KvTagInt:i KvTagStr:s Items:o ItemIndex:i OnChange:e"},
    {"TKvWebBrowser", "TControl", "KvTagInt:i KvTagStr:s URL:s Navigate(URL) LoadFromStrings(Text,BaseURL)"},
    {"TKvQRCodeGenerator", "TImage", "KvTagInt:i KvTagStr:s Data:s OnGetQRCode:e"},
    {"TKvHTMLText", "TControl", "KvTagInt:i KvTagStr:s Text:s"},
    {"TKvMediaPlayer", "TControl", "KvTagInt:i KvTagStr:s FileName:s Play() Stop()"},
    {"TKvStringGrid", "TGrid", "KvTagInt:i KvTagStr:s Cells(Col,Row)=s LoadFromDataSet(DataSet)"},
    {"TkvListView", "TListView", "KvTagInt:i KvTagStr:s LoadFromDataSet(DataSet)"},
    {"TKvComboBox", "TStyledControl", "KvTagInt:i KvTagStr:s Items:o ItemIndex:i Text:s OnChange:e"},
    {"TKvChart", "TControl", "KvTagInt:i KvTagStr:s ChartType:i LoadFromJSON(JSON) Clear()"},
    {"TKvMenuFrame", "TControl", "KvTagInt:i KvTagStr:s MenuPosition:i ShowMenu() HideMenu()"},
    {"TKvNumberBox", "TEdit", "KvTagInt:i KvTagStr:s Value:f Min:f Max:f"},
    {"TKvSwitch", "TStyledControl", "KvTagInt:i KvTagStr:s IsChecked:b OnSwitch:e"},
    {"TKvAnimatedImage", "TImage", "KvTagInt:i KvTagStr:s Start() Stop()"},
    {"TkvGIFImage", "TImage", "KvTagInt:i KvTagStr:s FileName:s Play() Stop()"},
    {"TkvControl", "TControl", "KvTagInt:i KvTagStr:s"},
    {"TKVProSettings", "TPersistent", ""},
    {"TKvProEdit", "TEdit", "KvTagInt:i KvTagStr:s"},
    {"TKvProDateEdit", "TEdit", "KvTagInt:i KvTagStr:s DateTime:f"},
    {"TKvProSearchEdit", "TEdit", "KvTagInt:i KvTagStr:s"},
    {"TKvProLabel", "TLabel", "KvTagInt:i KvTagStr:s"},
    {"TKvProPanel", "TPanel", "KvTagInt:i KvTagStr:s"},
    {"TKvProButton", "TButton", "KvTagInt:i KvTagStr:s"},
    {"TKvProImage", "TImage", "KvTagInt:i KvTagStr:s PictureSourcePath:s"},
    {"TKvProMemo", "TMemo", "KvTagInt:i KvTagStr:s"},
    {"TKvProListView", "TControl", "KvTagInt:i KvTagStr:s LoadFromDataSet(DataSet) OnItemClick:e"},
    {"TKvProListViewDesignerPanel", "TControl", "KvTagInt:i KvTagStr:s"},
    {"TKvProItems", "TObject", "Count:i"},
    {"TKVProGrid", "TGrid", "KvTagInt:i KvTagStr:s LoadFromDataSet(DataSet)"},
    {"TKVProWebBrowser", "TControl", "kvTagInt:i kvTagStr:s URL:s Navigate(URL)"},
    {"TKvProRadioGroup", "TControl", "KvTagInt:i KvTagStr:s Items:o ItemIndex:i"},
};

// The service wrappers.
constexpr TClassDescriptor kServiceWrappers[] = {
    {"TKvMotionSensor", "TCustomMotionSensor", "KvTagInt:i KvTagStr:s OnMotionChanged:e"},
    {"TKvLocationManager", "TComponent", "LocationValue:s StartLocationSensor() StopLocationSensor()"},
    {"TKVShareService", "TComponent", "ShareText(Text) ShareFile(FileName)"},
    {"TkvMQTT", "TComponent",
     "kvTagInt:i kvTagStr:s Connected:b Connect() Disconnect() Publish(Topic,Payload)"},
    {"TkvMQTTClient", "TComponent",
     "kvTagInt:i kvTagStr:s Host:s Port:i Connected:b Connect() Disconnect() Subscribe(Topic) "
     "Publish(Topic,Payload)"},
    {"TKVDataSource", "TDataSource", "KvTagInt:i KvTagStr:s"},
    {"TKvHttp", "TComponent", "KvTagInt:i KvTagStr:s Get(URL)=s Post(URL,Data)=s"},
    {"TkvOpenAIEngine", "TComponent", "ChatId:s Ask(Text)"},
    {"TKVMemoryStream", "TMemoryStream", "KvTagInt:i KvTagStr:s"},
    {"TKVFileStream", "TFileStream", "KvTagInt:i KvTagStr:s"},
    {"TkvPrinterServices", "TComponent", "PrepareDoc() BeginDoc() EndDoc()"},
    {"TKvSQLQuery", "TUniQuery", "KvTagInt:i KvTagStr:s Found:b"},
    {"TKvSQLiteQuery", "TDataSet", "KvTagInt:i KvTagStr:s Found:b Connection:o SQL:o ExecSQL() Exec()"},
    {"TKVRest", "TComponent",
     "KvTagInt:i KvTagStr:s BaseURL:s Method:i StatusCode:i Response:s Execute() ExecuteAsync() "
     "OnCompleted:e"},
};

#undef KV_CONTROL

} // namespace

void AddDescribedScriptClassFamilies() {
    // Ancestors first: a row's ancestor is a real class or an earlier row.
    AddDescribedScriptClasses(kUserInterface);
    AddDescribedScriptClasses(kBindings);
    AddDescribedScriptClasses(kSensors);
    AddDescribedScriptClasses(kPacks);
    AddDescribedScriptClasses(kEnvironment);
    AddDescribedScriptClasses(kShell);
    AddDescribedScriptClasses(kControlWrappers);
    AddDescribedScriptClasses(kServiceWrappers);
}

} // namespace kv
